// Compact days of an import: adding, ordering, and each day as a set.
#include "service/history/history_days.h"

#include <algorithm>

#include "service/rates/quote_dates.h"
#include "service/rates/seed_json.h"

namespace kelvix::service {

// The day record is pushed only after the negative check, so a refused day leaves days unchanged.
// Its first field is the current end of rates, where this day's quotes are appended next.
int AddHistoryDay(HistoryDays& days, std::int32_t day, const std::vector<std::pair<std::string, double>>& rates,
                  std::string& why)
{
    if (day < 0) {
        why = "a day before 1/1/1970, the first day the history keeps";
        return 0;
    }
    days.days.push_back({day, days.rates.size(), std::uint32_t(rates.size())});
    for (const auto& [code, rate] : rates) {
        // A code gets the next number the first time it is seen, and codes[number] gives the code
        // back. Later days reuse that number.
        auto [at, added] = days.numbers.try_emplace(code, std::uint16_t(days.codes.size()));
        if (added)
            days.codes.push_back(code);
        days.codeOf.push_back(at->second);
        days.rates.push_back(rate);
    }
    return 1;
}

int SortHistoryDays(HistoryDays& days, std::string& why)
{
    if (days.days.empty()) {
        why = "no days";
        return 0;
    }
    std::stable_sort(days.days.begin(), days.days.end(),
                     [](const HistoryDays::Day& a, const HistoryDays::Day& b) { return a.day < b.day; });
    // After sorting, a repeated day can only sit next to its twin, so one pass over neighbours
    // finds it.
    for (std::size_t i = 1; i < days.days.size(); ++i) {
        if (days.days[i].day == days.days[i - 1].day) {
            std::string iso;
            AppendIsoDay(days.days[i].day, iso);
            why = "the day " + iso + " given twice";
            return 0;
        }
    }
    return 1;
}

RateSet HistoryDaySet(const HistoryDays& days, std::size_t i, const std::vector<bool>& skip)
{
    const HistoryDays::Day& day = days.days[i];
    std::string iso;
    AppendIsoDay(day.day, iso);
    std::string date = QuoteDateFromIso(iso);
    RateSet set;
    set.quotes.reserve(day.count);
    for (std::size_t k = day.first; k < day.first + day.count; ++k) {
        std::uint16_t number = days.codeOf[k];
        // skip may be shorter than codes (it is empty by default), so numbers past its end are
        // kept.
        if (number < skip.size() && skip[number])
            continue;
        const std::string& code = days.codes[number];
        set.quotes.push_back({code, code, days.rates[k], date, DEFAULT_QUOTE_TIME, {}});
    }
    // The quotes come out in code order, whatever order the file listed them in.
    std::sort(set.quotes.begin(), set.quotes.end(),
              [](const CurrencyQuote& a, const CurrencyQuote& b) { return a.code < b.code; });
    return set;
}

}  // namespace kelvix::service
