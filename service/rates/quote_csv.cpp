// Quote lines: symbol parsing, echo clean-up and the price text.
#include "service/rates/quote_csv.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kelvix::service {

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

namespace {

std::string PercentDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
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
    std::snprintf(text, sizeof text, "%.*e", sig - 1, rate);
    digits.clear();
    const char* p = text;
    for (; *p && *p != 'e'; ++p) {
        if (*p != '.')
            digits += *p;
    }
    exponent = std::atoi(p + 1);
}

constexpr char NOT_AVAILABLE[] = "0.00,\"N/A\",\"N/A\",N/A,N/A\r\n";

// The percent-decoded value of the query's first s key (empty when there is
// none); false when it holds more than MAX_SYMBOLS symbols.
bool FirstSymbolList(std::string_view rawQuery, std::string& list)
{
    list.clear();
    while (!rawQuery.empty()) {
        std::size_t amp = rawQuery.find('&');
        std::string_view pair = rawQuery.substr(0, amp);
        rawQuery = amp == std::string_view::npos ? std::string_view{} : rawQuery.substr(amp + 1);
        if (pair.size() >= 2 && pair[0] == 's' && pair[1] == '=') {
            pair.remove_prefix(2);  // only the first s counts
            list = pair.find('%') == std::string_view::npos ? std::string(pair) : PercentDecode(pair);
            break;
        }
    }
    return list.empty() || 1 + std::size_t(std::count(list.begin(), list.end(), ',')) <= MAX_SYMBOLS;
}

// Calls each(symbol) for every comma-separated symbol of a decoded list; an
// empty list has none.
template <typename Each>
void ForEachSymbol(std::string_view list, Each each)
{
    if (list.empty())
        return;
    for (;;) {
        std::size_t comma = list.find(',');
        each(list.substr(0, comma));
        if (comma == std::string_view::npos)
            return;
        list.remove_prefix(comma + 1);
    }
}

// The start of a quote line: the symbol in double quotes, printable ASCII
// only, without '"' or ',', cut to MAX_ECHOED_SYMBOL bytes, and a comma.
void AppendEcho(std::string_view symbol, std::string& out)
{
    out += '"';
    auto clean = [](char c) { return c >= 0x20 && c <= 0x7E && c != '"' && c != ','; };
    if (symbol.size() <= MAX_ECHOED_SYMBOL && std::all_of(symbol.begin(), symbol.end(), clean)) {
        out += symbol;  // the usual case: kept whole
        out += "\",";
        return;
    }
    std::size_t kept = 0;
    for (char c : symbol) {
        if (kept == MAX_ECHOED_SYMBOL)
            break;
        if (clean(c)) {
            out += c;
            ++kept;
        }
    }
    out += "\",";
}

constexpr std::size_t CODE_SLOTS = 26 * 26 * 26;

// The slot of a three-letter upper-case code in QuoteLines::byCode, or CODE_SLOTS.
std::size_t CodeSlot(std::string_view code)
{
    std::size_t slot = 0;
    for (char c : code) {
        if (c < 'A' || c > 'Z')
            return CODE_SLOTS;
        slot = slot * 26 + std::size_t(c - 'A');
    }
    return code.size() == 3 ? slot : CODE_SLOTS;
}

// The code a "USD<code>=X" symbol asks for, or an empty view.
std::string_view CodeOfSymbol(std::string_view symbol)
{
    if (symbol.size() == 8 && symbol.substr(0, 3) == "USD" && symbol.substr(6) == "=X")
        return symbol.substr(3, 3);
    return {};
}

// The served quote a "USD<code>=X" symbol asks for, or null.
const CurrencyQuote* QuoteOfSymbol(const RateSet& set, std::string_view symbol)
{
    std::string_view code = CodeOfSymbol(symbol);
    return code.empty() ? nullptr : FindQuote(set, code);
}

}  // namespace

std::string FormatPrice(double rate)
{
    return FormatDecimal(rate, 6, 1);
}

std::string FormatDecimal(double rate, int mostDigits, int leastDigits)
{
    if (!std::isfinite(rate) || rate <= 0)
        return {};
    std::string digits;
    int exponent = 0;
    for (int sig = mostDigits; sig >= leastDigits; --sig) {
        RoundDigits(rate, sig, digits, exponent);
        if (exponent >= 18)
            return {};
        // Digits written: for exponent < 0 the leading "0" and the zeros after the point count too.
        int written = exponent >= 0 ? std::max(sig, exponent + 1) : sig - exponent;
        if (written <= 18)
            break;
        if (sig == leastDigits)
            return {};
    }
    std::string integer, fraction;
    if (exponent >= 0) {
        for (int i = 0; i <= exponent; ++i)
            integer += i < int(digits.size()) ? digits[i] : '0';
        if (exponent + 1 < int(digits.size()))
            fraction = digits.substr(exponent + 1);
    } else {
        integer = "0";
        fraction = std::string(-exponent - 1, '0') + digits;
    }
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    return fraction.empty() ? integer : integer + "." + fraction;
}

int ParseQuoteSymbols(std::string_view rawQuery, std::vector<std::string>& symbols)
{
    symbols.clear();
    std::string list;
    if (!FirstSymbolList(rawQuery, list))
        return 0;
    ForEachSymbol(list, [&](std::string_view symbol) { symbols.emplace_back(symbol); });
    return 1;
}

std::string EchoSymbol(std::string_view symbol)
{
    std::string line;
    AppendEcho(symbol, line);
    return line.substr(1, line.size() - 3);  // without the quotes and the comma
}

std::string QuoteLineTail(const CurrencyQuote* quote)
{
    std::string price = quote ? FormatPrice(quote->rate) : std::string();
    if (price.empty())
        return NOT_AVAILABLE;
    return price + ",\"" + quote->date + "\",\"" + quote->time + "\"," + price + "," + price + "\r\n";
}

QuoteLines BuildQuoteLines(const RateSet& set)
{
    QuoteLines lines;
    lines.tails.reserve(set.quotes.size());
    lines.byCode.assign(CODE_SLOTS, -1);
    for (std::size_t i = 0; i < set.quotes.size(); ++i) {
        lines.tails.push_back(QuoteLineTail(&set.quotes[i]));
        std::size_t slot = CodeSlot(set.quotes[i].code);
        if (slot < CODE_SLOTS)
            lines.byCode[slot] = std::int16_t(i);
    }
    return lines;
}

void AppendQuoteLine(const RateSet& set, std::string_view symbol, std::string& out)
{
    AppendEcho(symbol, out);
    out += QuoteLineTail(QuoteOfSymbol(set, symbol));
}

int BuildQuoteCsv(const RateSet& set, std::string_view rawQuery, std::string& body, const QuoteLines* lines)
{
    body.clear();
    if (lines && (lines->tails.size() != set.quotes.size() || lines->byCode.size() != CODE_SLOTS))
        lines = nullptr;
    std::string list;
    if (!FirstSymbolList(rawQuery, list)) {
        body = "Too many symbols: at most " + std::to_string(MAX_SYMBOLS) + " per request.\n";
        return 0;
    }
    body.reserve(list.size() + 64 * (1 + std::count(list.begin(), list.end(), ',')));
    ForEachSymbol(list, [&](std::string_view symbol) {
        if (!lines) {
            AppendQuoteLine(set, symbol, body);
            return;
        }
        AppendEcho(symbol, body);
        std::size_t slot = CodeSlot(CodeOfSymbol(symbol));
        int index = slot < CODE_SLOTS ? lines->byCode[slot] : -1;
        body += index >= 0 ? std::string_view(lines->tails[std::size_t(index)]) : std::string_view(NOT_AVAILABLE);
    });
    return 1;
}

}  // namespace kelvix::service
