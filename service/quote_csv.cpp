// Quote lines: symbol parsing, echo clean-up and the price text.
#include "service/quote_csv.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kelvix::service {
namespace {

// Accepts either letter case and gives -1 for any other character, which makes PercentDecode copy
// a malformed escape as plain text.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string PercentDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Needs two hex digits after the '%': "%2C" becomes ',', while "%2" or "%G1" stays
        // literal. A '+' is never turned into a space.
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Digits of rate rounded to sig significant digits and its decimal exponent.
void RoundDigits(double rate, int sig, std::string& digits, int& exponent)
{
    char text[48];
    // With sig - 1 digits after the point, "%e" writes exactly sig significant digits. For
    // 1234.5678 and sig 6 it writes "1.23457e+03", giving digits "123457" and exponent 3.
    std::snprintf(text, sizeof text, "%.*e", sig - 1, rate);
    digits.clear();
    const char* p = text;
    for (; *p && *p != 'e'; ++p) {
        if (*p != '.')
            digits += *p;
    }
    exponent = std::atoi(p + 1);
}

}  // namespace

std::string FormatPrice(double rate)
{
    if (!std::isfinite(rate) || rate <= 0)
        return {};
    std::string digits;
    int exponent = 0;
    // Starts at six significant digits and drops one at a time until the written number fits 18
    // digits. For 1e-15, six digits would write 21, and three write 18.
    for (int sig = 6; sig >= 1; --sig) {
        RoundDigits(rate, sig, digits, exponent);
        // Any value from 1e18 upward gets no price at all.
        if (exponent >= 18)
            return {};
        // Digits written: for exponent < 0 the leading "0" and the zeros after the point count too.
        int written = exponent >= 0 ? std::max(sig, exponent + 1) : sig - exponent;
        if (written <= 18)
            break;
        if (sig == 1)
            return {};
    }
    std::string integer, fraction;
    // Places the decimal point after exponent + 1 digits. Digits "123457" with exponent 3 give
    // "1234.57"; with exponent -2 they give "0.0123457".
    if (exponent >= 0) {
        for (int i = 0; i <= exponent; ++i)
            integer += i < int(digits.size()) ? digits[i] : '0';
        if (exponent + 1 < int(digits.size()))
            fraction = digits.substr(exponent + 1);
    } else {
        integer = "0";
        fraction = std::string(-exponent - 1, '0') + digits;
    }
    // Trailing zeros go, so 2.5 rounds to "250000" and prints "2.5"; a whole number keeps no
    // point.
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    return fraction.empty() ? integer : integer + "." + fraction;
}

// Splits the query at '&' and reads only the first "s=" pair. An empty value gives no symbols but
// still succeeds, and "a,,b" gives three, the middle one empty. Commas are counted before any
// symbol is stored, so 0 comes back before an over-long list is built.
int ParseQuoteSymbols(std::string_view rawQuery, std::vector<std::string>& symbols)
{
    symbols.clear();
    while (!rawQuery.empty()) {
        std::size_t amp = rawQuery.find('&');
        std::string_view pair = rawQuery.substr(0, amp);
        rawQuery = amp == std::string_view::npos ? std::string_view{} : rawQuery.substr(amp + 1);
        if (pair.size() < 2 || pair[0] != 's' || pair[1] != '=')
            continue;
        std::string value = PercentDecode(pair.substr(2));
        if (value.empty())
            return 1;
        std::size_t count = 1;
        for (char c : value)
            count += c == ',';
        if (count > MAX_SYMBOLS)
            return 0;
        symbols.reserve(count);
        std::size_t start = 0;
        for (;;) {
            std::size_t comma = value.find(',', start);
            symbols.push_back(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
        return 1;  // only the first s counts
    }
    return 1;
}

std::string EchoSymbol(std::string_view symbol)
{
    std::string out;
    for (char c : symbol) {
        // Stops after MAX_ECHOED_SYMBOL kept characters, not input characters. Quotes and commas
        // are dropped, so the echo cannot end its CSV field early.
        if (out.size() == MAX_ECHOED_SYMBOL)
            break;
        if (c >= 0x20 && c <= 0x7E && c != '"' && c != ',')
            out += c;
    }
    return out;
}

void AppendQuoteLine(const RateSet& set, std::string_view symbol, std::string& out)
{
    out += '"';
    out += EchoSymbol(symbol);
    out += "\",";
    const CurrencyQuote* quote = nullptr;
    // Only the exact form "USDxxx=X" is looked up: "USDJPY=X" looks up "JPY". The raw symbol is
    // matched, not the echoed one.
    if (symbol.size() == 8 && symbol.substr(0, 3) == "USD" && symbol.substr(6) == "=X")
        quote = FindQuote(set, symbol.substr(3, 3));
    std::string price = quote ? FormatPrice(quote->rate) : std::string();
    if (price.empty()) {
        // An unknown symbol, or a rate FormatPrice cannot write, still gets a full line, so every
        // requested symbol has one line in request order.
        out += "0.00,\"N/A\",\"N/A\",N/A,N/A\r\n";
        return;
    }
    out += price;
    out += ",\"" + quote->date + "\",\"" + quote->time + "\",";
    // The price fills both of the last two fields too.
    out += price + "," + price + "\r\n";
}

int BuildQuoteCsv(const RateSet& set, std::string_view rawQuery, std::string& body)
{
    std::vector<std::string> symbols;
    body.clear();
    // The only failure: body then holds the message and no quote lines.
    if (!ParseQuoteSymbols(rawQuery, symbols)) {
        body = "Too many symbols: at most 1000 per request.\n";
        return 0;
    }
    body.reserve(symbols.size() * 56);
    for (const std::string& symbol : symbols)
        AppendQuoteLine(set, symbol, body);
    return 1;
}

}  // namespace kelvix::service
