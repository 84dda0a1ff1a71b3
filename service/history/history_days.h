// Days of dollar rates held compactly for an import: a code's number and a
// rate for each quote, so that a whole history file takes a few megabytes
// whatever order its days come in, handed out oldest first, a day at a time.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "service/rates/rate_set.h"

namespace kelvix::service {

struct HistoryDays {
    struct Day {
        std::int32_t day = 0;     // days since 1970-01-01
        std::size_t first = 0;    // its first quote in codeOf and rates
        std::uint32_t count = 0;  // its quotes
    };
    std::vector<std::string> codes;  // each code once, numbered by its place
    std::unordered_map<std::string, std::uint16_t> numbers;
    std::vector<Day> days;                 // as added, until SortHistoryDays
    std::deque<std::uint16_t> codeOf;      // each quote's code number...
    std::deque<double> rates;              // ...and its units per dollar (deques: no copy as they grow)
};

// Adds a day of dollar rates (codes and rates as read; each code three
// letters). 0 when the day is before 1970-01-01; why says so.
int AddHistoryDay(HistoryDays& days, std::int32_t day, const std::vector<std::pair<std::string, double>>& rates,
                  std::string& why);
// Orders the days oldest first. 0 when none was added or a day was given
// twice (which of them is true is unknown); why says which.
int SortHistoryDays(HistoryDays& days, std::string& why);
// Day i (of the sorted days) as a set quoted at 4:00pm of that day, named
// by the codes, without the codes skip marks (by number; may be empty).
RateSet HistoryDaySet(const HistoryDays& days, std::size_t i, const std::vector<bool>& skip = {});

}  // namespace kelvix::service
