// The service's counters for operators, in the Prometheus text format 0.0.4:
// requests by route and status, request durations, the served rate set's age
// and size, and refreshes by provider and outcome. Safe from any thread.
#pragma once

#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace kelvix::service {

// Why a connection was closed as soon as it was accepted.
enum RefusedConnection { REFUSED_TOTAL, REFUSED_PER_ADDRESS, REFUSED_REASONS };

enum MetricRoute { ROUTE_PAGE, ROUTE_QUOTES, ROUTE_HEALTH, ROUTE_METRICS, ROUTE_OTHER, ROUTE_COUNT };

// Status codes counted under their own label; any other counts as "other".
inline constexpr std::array<int, 12> METRIC_STATUSES = {200, 304, 400, 404, 405, 413, 414, 429, 431, 500, 503, 0};
// Upper bounds of the duration histogram in seconds (+Inf follows).
inline constexpr std::array<double, 7> DURATION_BUCKETS = {0.0005, 0.001, 0.005, 0.025, 0.1, 0.5, 2.5};
// Distinct provider/outcome pairs kept; later new pairs count as other/other.
constexpr std::size_t MAX_REFRESH_SERIES = 64;

struct ServiceMetrics {
    std::atomic<long long> requests[ROUTE_COUNT][METRIC_STATUSES.size()] = {};
    std::atomic<long long> durationBuckets[ROUTE_COUNT][DURATION_BUCKETS.size() + 1] = {};  // not cumulative
    std::atomic<long long> durationMicros[ROUTE_COUNT] = {};
    std::atomic<long long> connectionsRefused[REFUSED_REASONS] = {};
    std::mutex refreshMutex;
    std::map<std::pair<std::string, std::string>, long long> refreshes;  // (provider, outcome)
};

// What the server knows of the served set when the metrics are read.
struct RateGauges {
    bool loaded = false;
    double ageSeconds = 0;  // since the set was installed
    long currencies = 0;
};

// The process's one set of counters: the server and the refreshers count here.
ServiceMetrics& ProcessMetrics();

MetricRoute MetricRouteOf(std::string_view path);
void CountRequest(ServiceMetrics& metrics, MetricRoute route, int status, double seconds);

// One refresh attempt of a provider ("ecb", ...) and how it ended
// ("installed", "unchanged", "rejected", "fetch_failed", ...).
void CountRefresh(ServiceMetrics& metrics, std::string_view provider, std::string_view outcome);
inline void CountRefresh(std::string_view provider, std::string_view outcome)
{
    CountRefresh(ProcessMetrics(), provider, outcome);
}

std::string RenderMetrics(ServiceMetrics& metrics, const RateGauges& gauges);

}  // namespace kelvix::service
