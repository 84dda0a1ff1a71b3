// The service's counters for operators, in the Prometheus text format 0.0.4:
// the program's version, requests by route and status, request durations,
// the served rate set's age and size, and refreshes by provider and outcome.
// Safe from any thread.
#pragma once

#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvix::service {

// Why a connection was closed as soon as it was accepted.
enum RefusedConnection { REFUSED_TOTAL, REFUSED_PER_ADDRESS, REFUSED_REASONS };

// Requests are counted by route: an index into the route table's labels.
constexpr std::size_t MAX_ROUTES = 16;

// How a refresh attempt of a provider ended: its answer was applied (changed
// or not), refused, or not fetched (throttled with a 429, or any other failure).
enum RefreshOutcome { REFRESH_OK, REFRESH_REJECTED, REFRESH_THROTTLED, REFRESH_FAILED, REFRESH_OUTCOMES };
inline constexpr std::array<const char*, REFRESH_OUTCOMES> REFRESH_OUTCOME_LABELS = {"ok", "rejected", "throttled",
                                                                                     "failed"};

// The statuses the service answers, each counted under its own label (a 429
// is the front's, the library's own refusals are not seen); any other
// counts as "other".
inline constexpr std::array<int, 12> METRIC_STATUSES = {200, 204, 304, 400, 404, 405, 413, 414, 431, 500, 503, 0};
// Upper bounds of the duration histogram in seconds (+Inf follows).
inline constexpr std::array<double, 7> DURATION_BUCKETS = {0.0005, 0.001, 0.005, 0.025, 0.1, 0.5, 2.5};
// Distinct providers counted; later new ones count as "other".
constexpr std::size_t MAX_REFRESH_PROVIDERS = 16;

struct ServiceMetrics {
    std::atomic<long long> requests[MAX_ROUTES][METRIC_STATUSES.size()] = {};
    std::atomic<long long> durationBuckets[MAX_ROUTES][DURATION_BUCKETS.size() + 1] = {};  // not cumulative
    std::atomic<long long> durationMicros[MAX_ROUTES] = {};
    std::atomic<long long> connectionsRefused[REFUSED_REASONS] = {};
    std::mutex refreshMutex;
    std::map<std::pair<std::string, RefreshOutcome>, long long> refreshes;  // (provider, outcome)
    std::map<std::string, long long> heldValues;  // by provider; guarded by refreshMutex
};

// How old a configured provider's data is when the metrics are read.
struct ProviderGauges {
    std::string name;
    double acceptedAgeSeconds = 0;  // since its last accepted answer (since it ran, when none yet)
    double quoteAgeSeconds = -1;    // since the newest quote of that answer; -1: none yet
    double failingSeconds = 0;      // since the first of its failures in a row; 0: its last fetch was good
    double heldCurrencies = 0;      // currencies its latest value is held back on by the other providers
};

// The rate history's state: open, open but its file cannot be written, or
// not kept (no data folder, or a store that could not be opened).
enum HistoryState { HISTORY_OPEN, HISTORY_READ_ONLY, HISTORY_NOT_KEPT, HISTORY_STATES };
inline constexpr std::array<const char*, HISTORY_STATES> HISTORY_STATE_LABELS = {"open", "read_only", "not_kept"};

// What the server knows of the rate history when the metrics are read.
struct HistoryGauges {
    HistoryState state = HISTORY_NOT_KEPT;
    long days = 0;                 // distinct days held in memory (the days answered)
    long rows = 0;                 // a currency's day each
    double newestDaySeconds = -1;  // the newest day held, as its start (UTC); -1: none
    long skippedRows = 0;          // unusable rows found in the store when it was loaded
    long long writeFailures = 0;   // writes that failed since the start
    double failingSeconds = 0;     // since the first of the failed writes in a row; 0: the last one worked
};

// What the server knows of the served set and the providers when the
// metrics are read.
struct RateGauges {
    bool loaded = false;
    double ageSeconds = 0;  // since the served rates last changed
    long currencies = 0;
    long staleCurrencies = 0;  // quoted more than three days ago
    std::vector<ProviderGauges> providers;
    HistoryGauges history;
};

// The process's one set of counters: the server and the refreshers count here.
ServiceMetrics& ProcessMetrics();

// One request of route (below MAX_ROUTES) answered with status in seconds.
void CountRequest(ServiceMetrics& metrics, std::size_t route, int status, double seconds);

// One refresh attempt of a provider ("ecb", ...) and how it ended.
void CountRefresh(ServiceMetrics& metrics, std::string_view provider, RefreshOutcome outcome);
inline void CountRefresh(std::string_view provider, RefreshOutcome outcome)
{
    CountRefresh(ProcessMetrics(), provider, outcome);
}

// Values of a provider's answer that the other providers outvoted.
void CountHeldValues(ServiceMetrics& metrics, std::string_view provider, std::size_t values);
inline void CountHeldValues(std::string_view provider, std::size_t values)
{
    CountHeldValues(ProcessMetrics(), provider, values);
}

// The exposition; routeLabels names the routes counted (at most MAX_ROUTES).
std::string RenderMetrics(ServiceMetrics& metrics, std::span<const char* const> routeLabels, const RateGauges& gauges);

}  // namespace kelvix::service
