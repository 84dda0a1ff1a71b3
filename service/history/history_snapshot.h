// The rate history held in memory: each currency's days and dollar rates,
// as an immutable snapshot that a write replaces whole, and the rows a
// write brings.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "service/rates/quote_dates.h"
#include "service/rates/rate_set.h"

namespace kelvix::service {

// The longest series answered, in days counted back from the newest day held.
constexpr int MAX_HISTORY_DAYS = 3650;

struct HistoryRow {
    std::string code;
    std::int32_t day = 0;
    double rate = 0;         // units per dollar
    long long quotedAt = 0;  // the quote's own time, seconds since 1970
    std::string provider;    // "" when unknown
};

// Each quote of a set as a row of its own day.
std::vector<HistoryRow> HistoryRowsOfSet(const RateSet& set);

// One currency's days, ascending, and its dollar rate on each.
struct HistorySeries {
    std::vector<std::int32_t> days;
    std::vector<double> rates;
};

struct HistorySnapshot {
    // Sorted by code; a series is shared by the snapshots it did not change in.
    std::vector<std::pair<std::string, std::shared_ptr<const HistorySeries>>> series;
    std::int32_t newestDay = -1;  // -1 while empty
    long rows = 0;                // days of all series together
    long days = 0;                // distinct days with at least one series
    // As a RateSnapshot's: when this content was first served, and the latest
    // such date of any history served before it.
    std::time_t modifiedAt = 0;
    std::time_t earlierModifiedAt = 0;
};

// The series of a code, or null.
const HistorySeries* FindSeries(const HistorySnapshot& history, std::string_view code);
// old with the rows added (a row replaces the one of its code and day; one of
// rate 0 removes that day), each series it touches cut to the
// MAX_HISTORY_DAYS days up to the newest day.
std::shared_ptr<HistorySnapshot> HistoryWithRows(const HistorySnapshot* old, std::vector<HistoryRow> rows);

}  // namespace kelvix::service
