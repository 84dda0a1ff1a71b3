// Refreshes the served rates from the configured providers: each one on a
// thread of its own, fetched no more often than it publishes, backing off
// after failures and honouring a 429's Retry-After. Answers are applied one
// at a time, so every merge starts from the set the previous one installed.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "service/providers/provider_status.h"
#include "service/providers/rate_update.h"
#include "service/service_log.h"

namespace kelvix::service {

// What a configured provider runs with: its address and key, read.
struct ProviderSettings {
    const Provider* provider = nullptr;
    std::string url;
    std::string key;  // the provider's key, when it needs one; never logged
    long intervalSeconds = 0;
    std::string historyUrl;  // the history file's address as configured; empty: see HistoryUrlOf
    std::string fullHistoryUrl;  // the whole history's address, filling a store that holds fewer days; empty: none
    bool operator==(const ProviderSettings&) const = default;
};

// The answer of the provider of that name as a set (its row's parser).
int ParseProviderAnswer(std::string_view name, std::string_view body, RateSet& set, long long& nextUpdate,
                        std::string& error);

struct FetchOutcome {
    bool ok = false;             // the answer was fetched, parsed and applied (changed or not)
    long status = 0;             // HTTP status; 429 asks to slow down
    long long retryAfter = -1;   // seconds the 429 asked to wait; -1 when it said nothing usable
    long long providerNext = 0;  // the provider's announced next update, 0 when none
    long long newestQuote = 0;   // the newest quote time of an applied answer
};

// The back-off after the first failure, doubled after each further one up to
// the provider's interval; the longest wait a provider can impose.
constexpr long FIRST_RETRY_SECONDS = 300;
constexpr long long MAX_WAIT_SECONDS = 7 * 86400;

// Where a provider's 90-day history file is read: the configured address,
// else the provider's own when the provider is read from its own address (a
// mirror or test server is never paired with the public file); empty: none.
std::string HistoryUrlOf(const ProviderSettings& provider);
// A history holding fewer days than this is filled from the 90-day file.
constexpr long MIN_HISTORY_DAYS = 60;

// The filling of the history from a history file (history_fill.h), guarded
// by the runner's mutex.
struct HistoryFill {
    std::string doneUrl;        // the file filled from (or found needless) in this run
    long long nextAttempt = 0;  // 0: at once
    int failures = 0;           // attempts that failed in a row
};

// When to fetch next. Success: at the provider's announced next update (plus a
// minute), else after the interval. Failure: after the back-off; a 429 waits at
// least its Retry-After (or the interval when it gives none). Never sooner than
// the provider's minimum spacing, never later than MAX_WAIT_SECONDS.
long long NextFetchTime(const ProviderSettings& provider, int failuresInRow, const FetchOutcome& outcome,
                        long long now);

struct ProviderRunner {
    RateStore* store = nullptr;
    std::string dataDir;
    std::FILE* log = nullptr;
    LogFormat logFormat = LOG_TEXT;
    UpdateState update;  // guarded by mutex, as is status
    std::vector<ProviderSettings> configured;
    std::vector<ProviderStatus> status;
    ProviderBoard board;  // status as shown, posted after every change

    std::mutex mutex;
    std::condition_variable wake;
    std::atomic<bool> stopping{false};
    std::atomic<int> running{0};  // threads that have not ended
    std::vector<std::thread> threads;
    HistoryFill fill;  // guarded by mutex
};

// A line of the refreshes' log, naming the provider when there are several.
void LogProviderLine(ProviderRunner& runner, LogLevel level, const std::string& name, const std::string& text);

// Sets up the status of every provider (first fetch due at now) and shows it.
void InitProviders(ProviderRunner& runner, long long now);
// Replaces the configured providers of a stopped runner: one whose settings
// are unchanged keeps its status and schedule, a new or changed one (another
// key, address or interval) is fetched at now. Shows the new status. Returns
// a line for the log naming each provider and what became of it (never a key).
std::string ReplaceProviders(ProviderRunner& runner, std::vector<ProviderSettings> providers, long long now);
// One fetch of provider index and what follows: the answer applied, its
// status and next fetch time updated and shown. Returns the outcome.
FetchOutcome RefreshProvider(ProviderRunner& runner, std::size_t index, long long now);

// The consensus rules of a stopped (or not yet started) runner: the
// tolerance, and voices only of the configured providers. Shows the board.
void SetConsensusRules(ProviderRunner& runner, double tolerance);

void StartProviders(ProviderRunner& runner);
// Asks every provider thread to end (a fetch in progress is abandoned) and
// waits for them at most limit. Nonzero when all have ended (and the runner
// may be started again); 0 when one is still busy (saving the set to a slow
// disk, say): the threads are then still running, and the runner must not be
// destroyed or restarted until StopProviders says they have ended.
int StopProviders(ProviderRunner& runner, std::chrono::milliseconds limit = std::chrono::hours(24));

}  // namespace kelvix::service
