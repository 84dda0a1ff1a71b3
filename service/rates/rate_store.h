// The rate set being served, replaced as a whole: readers take a shared
// snapshot (set and its rendered page) and never see half of two sets. A
// snapshot is replaced only when the served rates change.
#pragma once

#include <ctime>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "service/rates/data_folder.h"
#include "service/rates/quote_csv.h"
#include "service/rates/rate_checks.h"
#include "service/history/history_store.h"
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
    // The rate history, when the data folder keeps one; set before any update.
    std::shared_ptr<HistoryStore> history;
};

std::shared_ptr<RateSnapshot> MakeSnapshot(RateSet set);
std::shared_ptr<const RateSnapshot> CurrentRates(const RateStore& store);
// Serves a snapshot not yet served from now on, stamped with its dates.
void InstallRates(RateStore& store, std::shared_ptr<RateSnapshot> snapshot, std::time_t now = std::time(nullptr));

// What the updates of one running service carry from one set to the next.
struct UpdateState {
    std::set<std::string> operatorCodes;  // codes of the operator's names list
    HeldQuotes held;                      // jumps waiting for confirmation
    bool unsaved = false;                 // the served set is not yet in the data folder
    std::vector<HistoryRow> unrecorded;   // accepted quotes whose history write failed, tried again
};

// How an update went; notes hold skipped codes and held or confirmed quotes.
struct UpdateReport {
    std::vector<std::string> notes;
    std::string error;     // why the set was rejected
    std::string saveNote;  // where the set was saved, or why it could not be
};

enum UpdateResult { UPDATE_REJECTED = 0, UPDATE_INSTALLED = 1, UPDATE_UNCHANGED = 2 };

// Applies a set from a provider (already parsed and normalised; every quote
// is marked with the provider's name): the checks
// of incoming sets, the held-back jumps, the merge into the current set, then
// install and save, and the quotes the merge took written to the history.
// A merge that changes nothing installs, saves and records nothing.
// Returns an UpdateResult; after a rejection the previous set stays.
int ApplyRateSet(RateStore& store, UpdateState& state, const std::string& provider, RateSet incoming,
                 const std::string& dataDir, long long now, UpdateReport& report);

}  // namespace kelvix::service
