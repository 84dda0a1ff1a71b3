// Filling the rate history from the euro reference rates' history files, on
// a thread and a schedule of its own: read as a stream into compact days,
// imported a part at a time, retried with a growing back-off after a
// failure. A provider's fetch never waits for it.
#pragma once

#include <string>
#include <vector>

#include "service/providers/provider_schedule.h"

namespace kelvix::service {

// The longest wait between two attempts of a failing fill.
constexpr long long MAX_FILL_WAIT_SECONDS = 86400;
// Days an import writes in one transaction beside the running providers.
constexpr std::size_t FILL_DAYS_PER_WRITE = 64;

// What fills the history: the whole history file, when a provider of the
// configuration names one (filled once when the store holds fewer days than
// the file), else that provider's 90-day file (once when the store holds
// fewer than MIN_HISTORY_DAYS days); an empty url: nothing.
struct FillTarget {
    std::string provider;
    std::string url;
    bool whole = false;
};
FillTarget FillTargetOf(const std::vector<ProviderSettings>& providers);

// One attempt at now: fetch, read, compare and import. Nonzero when the fill
// is done (filled, or nothing to fill); else error says why.
int FillHistoryOnce(ProviderRunner& runner, const FillTarget& target, long long now, std::string& error);

// When a failing fill is tried again: 5 minutes, doubled after each further
// failure, at most MAX_FILL_WAIT_SECONDS.
long long NextFillAttempt(int failuresInRow, long long now);

// Starts the fill's thread, counted among the runner's (StopProviders ends
// it), when the runner keeps a history and has a file not yet filled from.
void StartHistoryFill(ProviderRunner& runner);

}  // namespace kelvix::service
