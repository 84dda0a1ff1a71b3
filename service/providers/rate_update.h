// The update pipeline: a set from a provider applied to the service, its
// steps in order (checks and held-back jumps, merge, history, save, serve), and
// what one running service carries from one update to the next.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "service/history/history_store.h"
#include "service/providers/consensus.h"
#include "service/rates/rate_checks.h"
#include "service/rates/rate_store.h"

namespace kelvix::service {

// The steps of an update, in the order they run. A set reaches the history
// before the saved set is replaced, so that no stop between them loses a day
// (the start records what the saved set holds and the history lacks).
enum UpdateStep { STEP_CHECKED, STEP_MERGED, STEP_RECORDED, STEP_SAVED, STEP_SERVED };

// What the updates of one running service carry from one set to the next.
struct UpdateState {
    HistoryStore* history = nullptr;            // where accepted quotes are recorded; null: no history kept
    std::set<std::string> operatorCodes;        // codes of the operator's names list
    HeldQuotes held;                            // jumps waiting for confirmation
    ConsensusBoard consensus;                   // every provider's latest quotes, and which are held back
    bool unsaved = false;                       // the served set is not yet in the data folder
    std::vector<HistoryRow> unrecorded;         // accepted quotes whose history write failed, tried again
    std::vector<HistoryRow> unwithdrawn;        // held values whose withdrawal failed, tried again
    std::function<void(UpdateStep)> afterStep;  // called after each step: a test's stops; empty in the service
};

// How an update went; notes hold skipped codes and held or confirmed quotes.
struct UpdateReport {
    std::vector<std::string> notes;
    std::string error;     // why the set was rejected
    std::string saveNote;  // where the set was saved, or why it could not be
    std::map<std::string, std::size_t> held;  // values held back by the other providers, by provider
};

enum UpdateResult { UPDATE_REJECTED = 0, UPDATE_INSTALLED = 1, UPDATE_UNCHANGED = 2 };

// Applies a set from a provider (already parsed and normalised; every quote
// is marked with the provider's name), in steps: the checks of incoming sets,
// the check against the other providers and the held-back jumps, the merge
// into the current set, the quotes the merge took written to the history,
// the set saved, then served. A merge that changes nothing records, saves
// and serves nothing (a save that failed before is tried again).
// Returns an UpdateResult; after a rejection the previous set stays.
int ApplyRateSet(RateStore& store, UpdateState& state, const std::string& provider, RateSet incoming,
                 const std::string& dataDir, long long now, UpdateReport& report);

}  // namespace kelvix::service
