// The rate set being served, replaced as a whole: readers take a shared
// snapshot (set and its rendered page) and never see half of two sets. A
// snapshot is replaced only when the served rates change.
#pragma once

#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "service/rates/quote_csv.h"
#include "service/rates/rate_set.h"

namespace kelvix::service {

struct RateSnapshot {
    RateSet set;
    std::string page;       // the currency page for this set, built once
    QuoteLines quoteLines;  // the quote lines, built once
    // When this content was first served (its Last-Modified, to the second),
    // and the latest Last-Modified of any set served before it: a client's
    // date not after that may come from a copy of an earlier set.
    std::time_t modifiedAt = 0;
    std::time_t earlierModifiedAt = 0;
};

struct RateStore {
    mutable std::mutex mutex;  // guards only the pointer swap and copy
    std::shared_ptr<const RateSnapshot> current;
};

std::shared_ptr<RateSnapshot> MakeSnapshot(RateSet set);
std::shared_ptr<const RateSnapshot> CurrentRates(const RateStore& store);
// Serves a snapshot not yet served from now on, stamped with its dates.
void InstallRates(RateStore& store, std::shared_ptr<RateSnapshot> snapshot, std::time_t now = std::time(nullptr));

}  // namespace kelvix::service
