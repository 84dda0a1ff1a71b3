// The quote download: parses the query of /d/quotes.csv and answers one CSV
// line per requested symbol, in request order, in the six-field quote form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "service/rates/rate_set.h"

namespace kelvix::service {

// Kelvix asks for 64 symbols at a time; no client needs more than every
// currency there is (under 200) in one request.
constexpr std::size_t MAX_SYMBOLS = 256;
constexpr std::size_t MAX_ECHOED_SYMBOL = 32;

// Plain decimal text of a rate: at most 6 significant digits, no exponent,
// no trailing zeros after the point, and never more than 18 digits in all
// (tiny rates keep fewer significant digits). Empty when the rate cannot be
// written so (not finite, not positive, 10^18 or more, below 10^-17).
std::string FormatPrice(double rate);
// The value of a hexadecimal digit (of a percent escape); -1 for any other byte.
int HexValue(char c);
// The same with mostDigits significant digits, fewer (down to leastDigits)
// where 18 digits in all would not hold them; empty when even leastDigits
// do not fit.
std::string FormatDecimal(double rate, int mostDigits, int leastDigits);

// The symbols of the query's s key, percent-decoded and split at commas.
// An absent or empty s gives no symbols. Nonzero on success, 0 when there are
// more than MAX_SYMBOLS.
int ParseQuoteSymbols(std::string_view rawQuery, std::vector<std::string>& symbols);

// The symbol as it may be echoed inside double quotes: printable ASCII only,
// no '"' or ',', at most MAX_ECHOED_SYMBOL bytes.
std::string EchoSymbol(std::string_view symbol);

// What follows the quoted symbol on a quote's line, CR LF included: price,
// date, time, bid and ask of the quote, or the N/A form when it is null or its
// price cannot be written.
std::string QuoteLineTail(const CurrencyQuote* quote);

// A served set's quote lines, built once with it, so that a query nobody
// asked before is answered by lookups alone: each quote's line tail, and
// where each three-letter code's quote is.
struct QuoteLines {
    std::vector<std::string> tails;    // in the set's order
    std::vector<std::int16_t> byCode;  // 26^3 entries, AAA to ZZZ: the quote's index, or -1
};
QuoteLines BuildQuoteLines(const RateSet& set);

// One line, CR LF ended: the quote of "USD<code>=X", or the N/A form for an
// unknown or malformed symbol.
void AppendQuoteLine(const RateSet& set, std::string_view symbol, std::string& out);

// The whole response body for a raw query; nonzero on success, 0 when the
// request asks for too many symbols (the body is then an error text). lines
// are the set's BuildQuoteLines, or null to format each line anew.
int BuildQuoteCsv(const RateSet& set, std::string_view rawQuery, std::string& body, const QuoteLines* lines = nullptr);

}  // namespace kelvix::service
