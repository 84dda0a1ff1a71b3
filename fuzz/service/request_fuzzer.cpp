// Fuzzes request targets through the query-shape check, routing, query
// parsing, quote lines and history answers, and checks that every quote and
// history reply keeps the line form a client relies on.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "service/history/history_csv.h"
#include "service/rates/quote_csv.h"
#include "service/rates/rate_store.h"
#include "service/rates/quote_dates.h"
#include "service/server/request_head.h"
#include "service/server/routes.h"

using namespace kelvix::service;

namespace {

// Built on the first call and then kept by the static shared pointer, so every input is routed
// against the same three quotes. The set is normalised before MakeSnapshot turns it into the
// snapshot that AnswerRequest reads.
const RateSnapshot& Rates()
{
    static const std::shared_ptr<const RateSnapshot> rates = [] {
        RateSet set;
        set.quotes = {{"BTC", "Bitcoin", 0.000009273581, "6/25/2025", "9:00pm", {}},
                      {"EUR", "Euro", 0.8531, "12/17/2025", "4:00pm", {}},
                      {"USD", "US Dollar", 1, "12/17/2025", "4:00pm", {}}};
        NormaliseRateSet(set);
        return MakeSnapshot(set);
    }();
    return *rates;
}

// A few days of four currencies, the extremes of the rate bounds among them.
const HistorySnapshot& History()
{
    static const std::shared_ptr<const HistorySnapshot> history = [] {
        std::vector<HistoryRow> rows;
        const std::pair<const char*, double> rates[] = {
            {"BTC", 0.000009273581}, {"EUR", 0.8531}, {"USD", 1}, {"XXX", 1e12}, {"YYY", 1e-12}};
        // Days 20000 to 20397 in steps of 3 give 134 days. A row is dropped when (day + first
        // letter) % 7 is 0, so each code misses different days. For example, BTC ('B' is 66)
        // misses day 20003, since 20069 = 7 × 2867. Each rate is scaled by 1.00 to 1.10 by day %
        // 11.
        for (std::int32_t day = 20000; day < 20400; day += 3)
            for (const auto& [code, rate] : rates)
                if ((day + code[0]) % 7 != 0)
                    rows.push_back({code, day, rate * (1 + day % 11 / 100.0), 0, "ecb"});
        return HistoryWithRows(nullptr, std::move(rows));
    }();
    return *history;
}

// 200: "YYYY-MM-DD,rate" lines, days rising, each rate a plain decimal of at
// most 18 digits; anything else: one line of text.
void CheckHistoryBody(int status, const std::string& body)
{
    // Any refusal must be a 400 or 404 whose body is one non-empty line, so its only '\n' is the
    // last character.
    if (status != 200) {
        if ((status != 400 && status != 404) || body.empty() || body.find('\n') != body.size() - 1)
            std::abort();
        return;
    }
    std::string previous;
    for (std::size_t start = 0, end; start < body.size(); start = end + 1) {
        end = body.find('\n', start);
        // Each line needs at least 12 characters: ten for the date, the comma at index 10 and at
        // least one rate character. This also keeps rate non-empty for front() and back() below.
        if (end == std::string::npos || end - start < 12 || body[start + 10] != ',')
            std::abort();
        std::string day = body.substr(start, 10), rate = body.substr(start + 11, end - start - 11);
        // Comparing strings works here because the dates are fixed-width ISO text. previous starts
        // empty, so the first day always passes the order test.
        if (day <= previous || DayOfIso(day) < 0)
            std::abort();
        previous = day;
        // A point does not count as a digit. For example, "0.000009273581" has 14 characters and
        // 13 digits.
        std::size_t digits = rate.size() - (rate.find('.') != std::string::npos);
        if (digits > 18 || rate.find_first_not_of("0123456789.") != std::string::npos || rate.front() == '.' ||
            rate.back() == '.' || std::strtod(rate.c_str(), nullptr) <= 0)
            std::abort();
    }
}

// Each line: a quoted symbol without '"', then five fields, then CR LF.
void CheckQuoteBody(const std::string& body)
{
    std::size_t start = 0;
    while (start < body.size()) {
        std::size_t end = body.find("\r\n", start);
        if (end == std::string::npos)
            std::abort();
        std::string line = body.substr(start, end - start);
        if (line.size() < 2 || line[0] != '"')
            std::abort();
        std::size_t close = line.find('"', 1);
        // If the closing quote is the last character, line[close + 1] reads the string's
        // terminating NUL, which is not ',', so that line fails.
        if (close == std::string::npos || line[close + 1] != ',')
            std::abort();
        for (char c : line)
            if (c == '\r' || c == '\n' || c < 0x20 || c > 0x7E)
                std::abort();
        start = end + 2;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string target(reinterpret_cast<const char*>(data), size);
    // A query past the limits is a 414 with its text; one that passes holds
    // no more keys than they allow.
    HeadVerdict shape = CheckQueryShape(target, {32, 32, 12 * 1024});
    // Separators are counted only from the '?' onward, so any '&' in the path does not count
    // against the 32-key limit.
    std::size_t question = target.find('?');
    std::size_t separators =
        question == std::string::npos ? 0 : std::size_t(std::count(target.begin() + question, target.end(), '&'));
    if ((shape.status != 0 && (shape.status != 414 || !*shape.why)) || (shape.status == 0 && separators > 32))
        std::abort();
    ServiceReply reply = AnswerRequest(Rates(), target);
    std::string_view path, query;
    // A 200 for the quote path must hold one CR LF-ended line per symbol that ParseQuoteSymbols
    // takes from the same query.
    if (reply.status == 200 && SplitTarget(target, path, query) && path == "/d/quotes.csv") {
        CheckQuoteBody(reply.body);
        std::vector<std::string> symbols;
        ParseQuoteSymbols(query, symbols);
        std::size_t lines = 0;
        // CheckQuoteBody has already passed, so every line ends in exactly the CR LF counted here.
        for (std::size_t at = reply.body.find("\r\n"); at != std::string::npos; at = reply.body.find("\r\n", at + 2))
            ++lines;
        if (lines != symbols.size())
            std::abort();
    }
    // AnswerRequest is given no history. When it answers this path with 404, the same query is put
    // to BuildHistoryCsv with the fixed history, and its status and body are checked.
    if (reply.status == 404 && SplitTarget(target, path, query) && path == "/history.csv") {
        std::string body;
        CheckHistoryBody(BuildHistoryCsv(History(), query, body), body);
    }
    // The first eight bytes become any double bit pattern, NaNs, infinities and negatives
    // included. Both formatters must keep to at most 19 characters of digits and a point.
    if (size >= sizeof(double)) {
        double rate;
        std::memcpy(&rate, data, sizeof rate);
        std::string price = FormatPrice(rate);
        if (price.size() > 19 || price.find_first_not_of("0123456789.") != std::string::npos)
            std::abort();
        std::string historyRate = FormatDecimal(rate, HISTORY_RATE_DIGITS, HISTORY_RATE_LEAST_DIGITS);
        if (historyRate.size() > 19 || historyRate.find_first_not_of("0123456789.") != std::string::npos)
            std::abort();
    }
    // The whole target goes through SanitiseName. The result must fit MAX_NAME_LENGTH and hold no
    // HTML-special character and no line break.
    std::string name = SanitiseName(target);
    if (name.size() > MAX_NAME_LENGTH || name.find_first_of("<>\"&\r\n") != std::string::npos)
        std::abort();
    return 0;
}
