// The API's query reader and the values its rate requests share.
#include "service/api/api_query.h"

#include <algorithm>
#include <charconv>

#include "service/api/api_text.h"
#include "service/rates/quote_csv.h"
#include "service/rates/quote_dates.h"
#include "service/rates/rate_set.h"

namespace kelvix::service {
namespace {

// %HH escapes decoded; false on a broken one.
bool PercentDecode(std::string_view text, std::string& out)
{
    // Characters other than % are copied as they are, and '+' stays '+'. For example "USD%2CJPY"
    // becomes "USD,JPY".
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must lie inside text, so a trailing "%" or "%4" fails, as does any character
        // HexValue rejects.
        int high = i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
        int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
        if (high < 0 || low < 0)
            return false;
        // A decoded byte may be any value; checks on the decoded text are left to the readers of
        // each key.
        out += char(high * 16 + low);
        i += 2;
    }
    return true;
}

// A key from the client, cut short, for a message.
std::string Quoted(std::string_view key)
{
    // Keys longer than 32 characters are cut to 32, with the ellipsis placed inside the quotes.
    return "\"" + std::string(key.substr(0, 32)) + (key.size() > 32 ? "...\"" : "\"");
}

std::string KeyList(std::initializer_list<std::string_view> keys)
{
    // Joins the keys as English: base, symbols and amount give "base, symbols and amount", and a
    // single key stands alone.
    std::string text;
    std::size_t i = 0;
    for (std::string_view key : keys) {
        if (i > 0)
            text += i + 1 == keys.size() ? " and " : ", ";
        text += key;
        ++i;
    }
    return text;
}

bool IsPlainDecimal(std::string_view text)
{
    // Accepts digits with at most one point that has digits on both sides. "12.5" and "100" pass,
    // while ".5", "5.", "1e3", "-1" and "+1" fail. A second point lands in the fraction and fails
    // the digit check.
    std::size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    auto digits = [](std::string_view part) {
        return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // The 32-character cap bounds the text later handed to from_chars.
    return text.size() <= 32 && digits(whole) && (point == std::string_view::npos || digits(fraction));
}

int ReadSymbols(const std::string& text, std::vector<std::string>& symbols, ApiAnswer& error)
{
    // Commas are counted before any parsing. n commas mean n+1 symbols, so MAX_API_SYMBOLS commas
    // already means one too many.
    if (std::size_t(std::count(text.begin(), text.end(), ',')) >= MAX_API_SYMBOLS) {
        error = ApiError(400, "too_many_symbols",
                         "Too many symbols: at most " + std::to_string(MAX_API_SYMBOLS) + " per request.");
        return 0;
    }
    std::string_view rest = text;
    for (;;) {
        std::size_t comma = rest.find(',');
        std::string_view code = rest.substr(0, comma);
        if (!IsCurrencyCode(code)) {
            error = ApiError(400, "bad_currency",
                             "symbols must be currency codes of three letters A to Z separated by commas "
                             "(symbols=USD,JPY).");
            return 0;
        }
        // A code listed twice is refused rather than merged, and the search covers every code
        // accepted so far.
        if (std::find(symbols.begin(), symbols.end(), code) != symbols.end()) {
            error = ApiError(400, "bad_currency", "symbols lists " + std::string(code) + " twice.");
            return 0;
        }
        symbols.emplace_back(code);
        if (comma == std::string_view::npos)
            return 1;
        rest.remove_prefix(comma + 1);
    }
}

}  // namespace

const std::string* QueryValue(const ApiQuery& query, std::string_view key)
{
    // A linear search in which the first match wins; ReadApiQuery stores at most one value per
    // key.
    for (const auto& [k, value] : query.values)
        if (k == key)
            return &value;
    return nullptr;
}

int ReadApiQuery(std::string_view raw, std::initializer_list<std::string_view> keys, std::string_view path,
                 ApiQuery& query, ApiAnswer& error)
{
    query.values.clear();
    // Pairs are split at '&', and empty pairs such as the middle of "a=1&&b=2" are skipped. A key
    // without '=' gets an empty value.
    while (!raw.empty()) {
        std::size_t amp = raw.find('&');
        std::string_view pair = raw.substr(0, amp);
        raw = amp == std::string_view::npos ? std::string_view{} : raw.substr(amp + 1);
        if (pair.empty())
            continue;
        std::size_t equals = pair.find('=');
        std::string_view key = pair.substr(0, equals);
        std::string_view value = equals == std::string_view::npos ? std::string_view{} : pair.substr(equals + 1);
        // Keys are matched before any decoding, so a percent-escaped key is never known. The
        // stored key is the view from keys, not from raw, so it does not depend on the raw query's
        // storage.
        auto known = std::find(keys.begin(), keys.end(), key);
        if (known == keys.end()) {
            error = ApiError(400, "unknown_parameter",
                             "Unknown parameter " + Quoted(key) + ": " + std::string(path) +
                                 (keys.size() == 0 ? " takes none." : " takes " + KeyList(keys) + "."));
            return 0;
        }
        if (QueryValue(query, key)) {
            error = ApiError(400, "repeated_parameter", std::string(key) + " is given twice.");
            return 0;
        }
        std::string decoded;
        if (!PercentDecode(value, decoded)) {
            error = ApiError(400, "bad_query", "The value of " + std::string(key) + " has a broken % escape.");
            return 0;
        }
        query.values.emplace_back(*known, std::move(decoded));
    }
    // On success, query.values holds each key the client gave exactly once, in the order given.
    return 1;
}

int ReadRateRequest(const ApiQuery& query, std::string_view defaultBase, RateRequest& request, ApiAnswer& error)
{
    // The request is reset first so that fields a query leaves out keep their defaults rather than
    // values from an earlier request.
    request = RateRequest{};
    const std::string* base = QueryValue(query, "base");
    // An empty "base=" value fails the code check rather than falling back to defaultBase.
    request.base = base ? *base : std::string(defaultBase);
    if (!IsCurrencyCode(request.base)) {
        error = ApiError(400, "bad_currency", "base must be a currency code of three letters A to Z (base=EUR).");
        return 0;
    }
    if (const std::string* symbols = QueryValue(query, "symbols");
        symbols && !ReadSymbols(*symbols, request.symbols, error))
        return 0;
    if (const std::string* amount = QueryValue(query, "amount")) {
        double value = 0;
        // from_chars runs only on text that passed IsPlainDecimal; any other text gets an
        // invalid_argument result and reaches the same error.
        auto [end, ec] = IsPlainDecimal(*amount)
            ? std::from_chars(amount->data(), amount->data() + amount->size(), value)
            : std::from_chars_result{nullptr, std::errc::invalid_argument};
        // The whole text must be consumed, and !(value > 0) rejects zero.
        if (ec != std::errc{} || end != amount->data() + amount->size() || !(value > 0) || value > MAX_API_AMOUNT) {
            error = ApiError(400, "bad_amount",
                             "amount must be a plain decimal number above 0 and at most 1000000000000000 "
                             "(amount=100 or amount=12.5).");
            return 0;
        }
        request.amount = value;
    }
    if (const std::string* format = QueryValue(query, "format")) {
        if (*format != "json" && *format != "csv") {
            error = ApiError(400, "bad_format", "format must be json or csv.");
            return 0;
        }
        // Only "json" and "csv" in lower case are accepted; an absent format keeps the request's
        // default.
        request.format = *format == "csv" ? API_CSV : API_JSON;
    }
    return 1;
}

int ReadApiDay(const ApiQuery& query, const char* key, std::int32_t& day, ApiAnswer& error)
{
    const std::string* text = QueryValue(query, key);
    if (!text) {
        // For key "from" the message reads "from is required (from=2014-05-06).".
        error = ApiError(400, "missing_parameter", std::string(key) + " is required (" + key + "=2014-05-06).");
        return 0;
    }
    // A negative result from DayOfIso is taken as text it could not read.
    day = DayOfIso(*text);
    if (day < 0) {
        error = ApiError(400, "bad_date",
                         std::string(key) + " must be a date written YYYY-MM-DD, from 1970-01-01 to 9999-12-31.");
        return 0;
    }
    return 1;
}

}  // namespace kelvix::service
