// The history snapshot: rows of a set, the lookup of a series, and a new
// snapshot from an old one and the rows of a write.
#include "service/history/history_snapshot.h"

#include <algorithm>

namespace kelvix::service {

std::vector<HistoryRow> HistoryRowsOfSet(const RateSet& set)
{
    std::vector<HistoryRow> rows;
    rows.reserve(set.quotes.size());
    for (const CurrencyQuote& q : set.quotes) {
        std::int32_t day = DayOfQuoteDate(q.date);
        if (day >= 0)
            rows.push_back({q.code, day, q.rate, std::max(0LL, QuoteUnixTime(q.date, q.time)), q.provider});
    }
    return rows;
}

const HistorySeries* FindSeries(const HistorySnapshot& history, std::string_view code)
{
    auto it = std::lower_bound(history.series.begin(), history.series.end(), code,
                               [](const auto& entry, std::string_view c) { return entry.first < c; });
    return it != history.series.end() && it->first == code ? it->second.get() : nullptr;
}

std::shared_ptr<HistorySnapshot> HistoryWithRows(const HistorySnapshot* old, std::vector<HistoryRow> rows)
{
    auto next = std::make_shared<HistorySnapshot>();
    if (old)
        *next = *old;
    // Stable: of two rows of one code and day, the later one given wins.
    std::stable_sort(rows.begin(), rows.end(), [](const HistoryRow& a, const HistoryRow& b) {
        return a.code != b.code ? a.code < b.code : a.day < b.day;
    });
    for (const HistoryRow& row : rows)
        next->newestDay = std::max(next->newestDay, row.day);
    std::int32_t first = next->newestDay - (MAX_HISTORY_DAYS - 1);
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t end = i;
        while (end < rows.size() && rows[end].code == rows[i].code)
            ++end;
        auto slot = std::lower_bound(next->series.begin(), next->series.end(), rows[i].code,
                                     [](const auto& entry, const std::string& c) { return entry.first < c; });
        const HistorySeries* before =
            slot != next->series.end() && slot->first == rows[i].code ? slot->second.get() : nullptr;
        // The old days and the new rows merged by day; a new row replaces an old day.
        auto series = std::make_shared<HistorySeries>();
        std::size_t o = 0, oldCount = before ? before->days.size() : 0;
        auto keep = [&](std::int32_t day, double rate) {
            if (day < first)
                return;
            if (!series->days.empty() && series->days.back() == day) {
                series->rates.back() = rate;
                if (rate == 0) {  // withdrawn
                    series->days.pop_back();
                    series->rates.pop_back();
                }
                return;
            }
            if (rate == 0)
                return;
            series->days.push_back(day);
            series->rates.push_back(rate);
        };
        for (std::size_t n = i; n < end; ++n) {
            while (o < oldCount && before->days[o] < rows[n].day) {
                keep(before->days[o], before->rates[o]);
                ++o;
            }
            if (o < oldCount && before->days[o] == rows[n].day)
                ++o;
            keep(rows[n].day, rows[n].rate);
        }
        for (; o < oldCount; ++o)
            keep(before->days[o], before->rates[o]);
        if (before)
            slot->second = std::move(series);
        else
            next->series.insert(slot, {rows[i].code, std::move(series)});
        i = end;
    }
    // What the operators see of it: rows held, and the distinct days among them.
    std::vector<bool> seen(MAX_HISTORY_DAYS);
    next->rows = next->days = 0;
    for (const auto& entry : next->series) {
        next->rows += long(entry.second->days.size());
        for (std::int32_t day : entry.second->days) {
            std::int32_t at = day - first;
            if (at >= 0 && at < MAX_HISTORY_DAYS && !seen[std::size_t(at)]) {
                seen[std::size_t(at)] = true;
                ++next->days;
            }
        }
    }
    return next;
}

}  // namespace kelvix::service
