// The history answer: the query read strictly, the two series joined by day.
#include "service/history/history_csv.h"

#include <algorithm>
#include <cmath>

#include "currency/history_wire.h"
#include "service/rates/quote_csv.h"

namespace kelvix::service {
namespace {

static_assert(MAX_HISTORY_DAYS == HISTORY_MAX_DAYS, "every day a request may span is held");

// Six letters A to Z whose halves differ: EURJPY passes, while EUREUR and eurjpy fail.
bool IsPair(std::string_view s)
{
    return s.size() == 6 && std::all_of(s.begin(), s.end(), [](char c) { return c >= 'A' && c <= 'Z'; }) &&
        s.substr(0, 3) != s.substr(3);
}

// 1 to MAX_HISTORY_DAYS written plainly (no sign, no leading zero); else 0.
int DaysOf(std::string_view d)
{
    // The length limit is checked before the loop, so days is built from a bounded number of
    // digits. A leading zero makes 090 fail while 90 gives 90, and 3651 fails the final range
    // check.
    if (d.empty() || d.size() > HISTORY_DAYS_DIGITS || d[0] == '0')
        return 0;
    int days = 0;
    for (char c : d) {
        if (c < '0' || c > '9')
            return 0;
        days = days * 10 + (c - '0');
    }
    return days <= MAX_HISTORY_DAYS ? days : 0;
}

// The values of s and d; false when either is missing or given twice. Other
// keys are ignored.
bool ReadQuery(std::string_view query, std::string_view& s, std::string_view& d)
{
    bool haveS = false, haveD = false;
    while (!query.empty()) {
        std::size_t amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        // Only a pair that begins with the key and = counts, so a bare key without = is passed
        // over. An empty value such as s= is stored here and rejected later by IsPair.
        bool isS = pair.substr(0, 2) == HISTORY_PAIR_KEY "=", isD = pair.substr(0, 2) == HISTORY_DAYS_KEY "=";
        if ((isS && haveS) || (isD && haveD))
            return false;
        if (isS) {
            s = pair.substr(2);
            haveS = true;
        } else if (isD) {
            d = pair.substr(2);
            haveD = true;
        }
    }
    return haveS && haveD;
}

}  // namespace

double CrossRate(double domesticPerDollar, double foreignPerDollar)
{
    // The negated tests turn NaN, as well as zero and negative rates, into 0 rather than dividing.
    if (!(domesticPerDollar > 0) || !(foreignPerDollar > 0))
        return 0;
    // A quotient beyond the range of double becomes infinity when narrowed, and isfinite turns
    // that into 0. For example, 0.9 EUR and 150 JPY per dollar give about 166.67 JPY per EUR.
    double rate = double(static_cast<long double>(foreignPerDollar) / static_cast<long double>(domesticPerDollar));
    return std::isfinite(rate) ? rate : 0;
}

int BuildHistoryCsv(const HistorySnapshot& history, std::string_view rawQuery, std::string& body)
{
    body.clear();
    std::string_view s, d;
    int days = 0;
    if (!ReadQuery(rawQuery, s, d) || !IsPair(s) || (days = DaysOf(d)) == 0) {
        body = "Bad query: s must be two different currency codes (s=EURJPY), d a number of days from 1 to " +
            std::to_string(MAX_HISTORY_DAYS) + ".\n";
        return 400;
    }
    const HistorySeries* domestic = FindSeries(history, s.substr(0, 3));
    const HistorySeries* foreign = FindSeries(history, s.substr(3));
    if (!domestic || !foreign) {
        // This names the code that has no series. When both are missing, it names the domestic
        // one.
        body = HISTORY_UNKNOWN_CODE_TEXT + std::string(domestic ? s.substr(3) : s.substr(0, 3)) + ".\n";
        return 404;
    }
    // With newestDay 20000 and d=90, first is 19911, so the range covers the 90 days from 19911 to
    // 20000.
    const std::int32_t first = history.newestDay - (days - 1);
    auto a = std::lower_bound(domestic->days.begin(), domestic->days.end(), first);
    auto b = std::lower_bound(foreign->days.begin(), foreign->days.end(), first);
    // There can be no more lines than the shorter remaining series has days, and 24 bytes is the
    // per-line estimate.
    body.reserve(std::size_t(std::min(domestic->days.end() - a, foreign->days.end() - b)) * 24);
    while (a != domestic->days.end() && b != foreign->days.end()) {
        // This is a merge join: whichever side is on the earlier day steps forward until both sit
        // on the same day.
        if (*a != *b) {
            *a < *b ? ++a : ++b;
            continue;
        }
        std::string rate = FormatDecimal(CrossRate(domestic->rates[std::size_t(a - domestic->days.begin())],
                                                   foreign->rates[std::size_t(b - foreign->days.begin())]),
                                         HISTORY_RATE_DIGITS, HISTORY_RATE_LEAST_DIGITS);
        // An empty formatted rate drops that day, so no line is written for it.
        if (!rate.empty()) {
            AppendIsoDay(*a, body);
            body += HISTORY_SEPARATOR;
            body += rate;
            body += '\n';
        }
        ++a;
        ++b;
    }
    return 200;
}

}  // namespace kelvix::service
