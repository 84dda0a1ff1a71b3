// Counting and the text exposition of the service's metrics.
#include "service/metrics.h"

#include <algorithm>
#include <cstdio>

#include "kelvix_version.h"

namespace kelvix::service {
namespace {

// A label value: printable ASCII with backslash, quote and newline escaped.
std::string LabelValue(std::string_view text)
{
    // Keeps at most the first 64 characters. A backslash or quote gets a backslash before it, so
    // a"b becomes a\"b. Any byte outside printable ASCII, newline included, becomes '_'.
    std::string out;
    for (char c : text.substr(0, 64)) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += (c >= 0x20 && c < 0x7F) ? c : '_';
    }
    return out;
}

std::string Number(double value)
{
    char text[32];
    // Six significant digits: 0.0005 prints as 0.0005, and 1234567.8 prints as 1.23457e+06.
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

void Header(std::string& out, const char* name, const char* type, const char* help)
{
    // Each family gets its HELP and TYPE lines, even when no sample line follows them.
    out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

void RenderRequests(ServiceMetrics& m, std::span<const char* const> routes, std::string& out)
{
    Header(out, "kelvix_http_requests_total", "counter", "Requests answered, by route and status.");
    for (std::size_t r = 0; r < routes.size(); ++r) {
        for (std::size_t s = 0; s < METRIC_STATUSES.size(); ++s) {
            // Relaxed loads read each counter on its own, not as one snapshot across counters, so
            // lines may mix counts from before and after a concurrent request.
            long long n = m.requests[r][s].load(std::memory_order_relaxed);
            // Route and status pairs never counted are left out rather than written as 0.
            if (n == 0)
                continue;
            // The 0 at the end of METRIC_STATUSES is the slot CountRequest uses for any unlisted
            // status, so it is labelled "other".
            std::string status = METRIC_STATUSES[s] ? std::to_string(METRIC_STATUSES[s]) : "other";
            out += std::string("kelvix_http_requests_total{route=\"") + routes[r] + "\",status=\"" + status + "\"} " +
                std::to_string(n) + "\n";
        }
    }
}

void RenderDurations(ServiceMetrics& m, std::span<const char* const> routes, std::string& out)
{
    const char* name = "kelvix_http_request_duration_seconds";
    Header(out, name, "histogram", "Time from request line to the last byte of the answer.");
    for (std::size_t r = 0; r < routes.size(); ++r) {
        // The buckets are stored per bucket, not cumulatively. This running sum makes each le line
        // count every request at or below its bound: stored 2, 0, 1 give lines of 2, 2, 3.
        long long cumulative = 0;
        std::string lines;
        // b runs one past the last bound to read the +Inf slot, whose cumulative total is the
        // route's request count, reused for _count.
        for (std::size_t b = 0; b <= DURATION_BUCKETS.size(); ++b) {
            cumulative += m.durationBuckets[r][b].load(std::memory_order_relaxed);
            std::string le = b < DURATION_BUCKETS.size() ? Number(DURATION_BUCKETS[b]) : "+Inf";
            lines += std::string(name) + "_bucket{route=\"" + routes[r] + "\",le=\"" + le + "\"} " +
                std::to_string(cumulative) + "\n";
        }
        // The bucket lines are built aside, so a route with no requests writes none of its
        // buckets, sum or count.
        if (cumulative == 0)
            continue;
        // The sum is kept in whole microseconds: 2500000 becomes 2.5 seconds.
        double seconds = double(m.durationMicros[r].load(std::memory_order_relaxed)) / 1e6;
        out += lines + name + "_sum{route=\"" + routes[r] + "\"} " + Number(seconds) + "\n" + name + "_count{route=\"" +
            routes[r] + "\"} " + std::to_string(cumulative) + "\n";
    }
}

// One gauge a provider; a provider's value below 0 is left out (unknown).
void RenderProviderGauge(const std::vector<ProviderGauges>& providers, const char* name, const char* help,
                         double ProviderGauges::*value, std::string& out)
{
    Header(out, name, "gauge", help);
    // The member pointer picks which field each provider reports. A negative value leaves that
    // provider's line out, and the cast drops the fraction, so 12.9 seconds prints as 12.
    for (const ProviderGauges& p : providers)
        if (p.*value >= 0)
            out += std::string(name) + "{provider=\"" + LabelValue(p.name) + "\"} " +
                std::to_string((long long)(p.*value)) + "\n";
}

void RenderProviders(const std::vector<ProviderGauges>& providers, std::string& out)
{
    RenderProviderGauge(providers, "kelvix_provider_accepted_age_seconds",
                        "Seconds since the provider's last accepted answer (since it ran, when none yet).",
                        &ProviderGauges::acceptedAgeSeconds, out);
    RenderProviderGauge(providers, "kelvix_provider_quote_age_seconds",
                        "Seconds since the newest quote of the provider's last accepted answer.",
                        &ProviderGauges::quoteAgeSeconds, out);
    RenderProviderGauge(providers, "kelvix_provider_failing_seconds",
                        "Seconds since the first of the provider's failures in a row; 0 when its last fetch worked.",
                        &ProviderGauges::failingSeconds, out);
}

void RenderHistory(const HistoryGauges& h, std::string& out)
{
    Header(out, "kelvix_history_state", "gauge",
           "1 for the rate history's state: open, read_only (cannot be written) or not_kept.");
    // One line per state label, and only the current state's line carries 1.
    for (int s = 0; s < HISTORY_STATES; ++s)
        out += std::string("kelvix_history_state{state=\"") + HISTORY_STATE_LABELS[s] + "\"} " +
            (h.state == s ? "1" : "0") + "\n";
    Header(out, "kelvix_history_days", "gauge", "Distinct days the rate history holds in memory.");
    out += "kelvix_history_days " + std::to_string(h.days) + "\n";
    Header(out, "kelvix_history_rows", "gauge", "Rows (a currency's day each) the rate history holds in memory.");
    out += "kelvix_history_rows " + std::to_string(h.rows) + "\n";
    Header(out, "kelvix_history_newest_day_timestamp_seconds", "gauge",
           "Start (UTC) of the newest day the rate history holds.");
    // A negative day means no day is held, so only the sample is left out and the header stays.
    if (h.newestDaySeconds >= 0)
        out += "kelvix_history_newest_day_timestamp_seconds " + std::to_string((long long)h.newestDaySeconds) + "\n";
    Header(out, "kelvix_history_skipped_rows", "gauge",
           "Unusable rows (bad code, day or rate) found in the history store when it was loaded.");
    out += "kelvix_history_skipped_rows " + std::to_string(h.skippedRows) + "\n";
    Header(out, "kelvix_history_write_failures_total", "counter", "History writes that failed.");
    out += "kelvix_history_write_failures_total " + std::to_string(h.writeFailures) + "\n";
    Header(out, "kelvix_history_failing_seconds", "gauge",
           "Seconds since the first of the history's failed writes in a row; 0 when its last write worked.");
    // Written in whole seconds; the cast drops any fraction.
    out += "kelvix_history_failing_seconds " + std::to_string((long long)h.failingSeconds) + "\n";
}

// Consensus of the providers: values held back so far, and the currencies
// each provider is held back on now.
void RenderConsensus(ServiceMetrics& m, const std::vector<ProviderGauges>& providers, std::string& out)
{
    RenderProviderGauge(providers, "kelvix_consensus_held_currencies",
                        "Currencies on which the provider's latest value is held back by the other providers.",
                        &ProviderGauges::heldCurrencies, out);
    Header(out, "kelvix_consensus_held_total", "counter",
           "Values of the provider's answers held back because the other providers disagreed.");
    // Every configured provider from 0, then any other that was counted.
    std::map<std::string, long long> held;
    // Configured providers start at 0, so they appear even before anything of theirs is held.
    // LabelValue gives them the same form as the keys CountHeldValues stores.
    for (const ProviderGauges& p : providers)
        held[LabelValue(p.name)] = 0;
    // Counted providers no longer configured, and "other", are added. The caller holds
    // refreshMutex for this read of heldValues.
    for (const auto& [provider, n] : m.heldValues)
        held[provider] = n;
    // std::map orders the lines by provider label.
    for (const auto& [provider, n] : held)
        out += "kelvix_consensus_held_total{provider=\"" + provider + "\"} " + std::to_string(n) + "\n";
}

}  // namespace

ServiceMetrics& ProcessMetrics()
{
    // A function-local static is built once, on the first call, with thread-safe initialisation
    // from the language. Every caller shares this one instance.
    static ServiceMetrics metrics;
    return metrics;
}

void CountRequest(ServiceMetrics& m, std::size_t route, int status, double seconds)
{
    // A route outside the arrays is dropped, not counted.
    if (route >= MAX_ROUTES)
        return;
    std::size_t s = 0;
    // The search stops at the last slot, so a status not in the table lands there: 418 ends at
    // index 11, the 0 entry rendered as "other".
    while (s + 1 < METRIC_STATUSES.size() && METRIC_STATUSES[s] != status)
        ++s;
    std::size_t b = 0;
    // b is the first bound not below seconds. 0.001 falls in b=1 (le 0.001), since it is not above
    // 0.001. 3.0 passes every bound and lands in slot 7, the +Inf slot.
    while (b < DURATION_BUCKETS.size() && seconds > DURATION_BUCKETS[b])
        ++b;
    m.requests[route][s].fetch_add(1, std::memory_order_relaxed);
    m.durationBuckets[route][b].fetch_add(1, std::memory_order_relaxed);
    // The fraction of a microsecond is dropped by the cast.
    m.durationMicros[route].fetch_add(static_cast<long long>(seconds * 1e6), std::memory_order_relaxed);
}

void CountRefresh(ServiceMetrics& m, std::string_view provider, RefreshOutcome outcome)
{
    // The label is cleaned before the lookup, so the stored key is the form that is rendered.
    std::pair<std::string, RefreshOutcome> key{LabelValue(provider), outcome};
    std::lock_guard<std::mutex> lock(m.refreshMutex);
    // At most 16 × 4 = 64 distinct pairs are stored. Once full, a new provider's attempt counts
    // under "other" with its own outcome, while pairs already present keep counting.
    if (!m.refreshes.count(key) && m.refreshes.size() >= MAX_REFRESH_PROVIDERS * REFRESH_OUTCOMES)
        key.first = "other";
    ++m.refreshes[key];
}

void CountHeldValues(ServiceMetrics& m, std::string_view provider, std::size_t values)
{
    std::string key = LabelValue(provider);
    std::lock_guard<std::mutex> lock(m.refreshMutex);
    // Providers are capped the same way, at 16 keys, with new ones folded into "other".
    if (!m.heldValues.count(key) && m.heldValues.size() >= MAX_REFRESH_PROVIDERS)
        key = "other";
    m.heldValues[key] += (long long)values;
}

std::string RenderMetrics(ServiceMetrics& m, std::span<const char* const> routes, const RateGauges& gauges)
{
    std::string out;
    Header(out, "kelvix_build_info", "gauge", "Always 1; the version label names the running program's version.");
    out += "kelvix_build_info{version=\"" + LabelValue(KELVIX_VERSION_TEXT) + "\"} 1\n";
    // Labels beyond MAX_ROUTES are dropped, so the render loops index only inside the counters'
    // first dimension.
    routes = routes.first(std::min(routes.size(), MAX_ROUTES));
    RenderRequests(m, routes, out);
    RenderDurations(m, routes, out);
    Header(out, "kelvix_http_connections_refused_total", "counter",
           "Connections closed as soon as accepted: the server's or one address's limit was reached.");
    // The order follows RefusedConnection: REFUSED_TOTAL is labelled "limit".
    const char* reasons[REFUSED_REASONS] = {"limit", "per_address"};
    for (int r = 0; r < REFUSED_REASONS; ++r)
        out += std::string("kelvix_http_connections_refused_total{reason=\"") + reasons[r] + "\"} " +
            std::to_string(m.connectionsRefused[r].load(std::memory_order_relaxed)) + "\n";
    Header(out, "kelvix_rate_set_loaded", "gauge", "1 when a usable rate set is served.");
    out += std::string("kelvix_rate_set_loaded ") + (gauges.loaded ? "1" : "0") + "\n";
    // Age, size and stale count have no meaning without a set, so those families are written only
    // when one is loaded.
    if (gauges.loaded) {
        Header(out, "kelvix_rate_set_age_seconds", "gauge", "Seconds since the served rates last changed.");
        out += "kelvix_rate_set_age_seconds " + Number(gauges.ageSeconds) + "\n";
        Header(out, "kelvix_rate_set_currencies", "gauge", "Currencies in the served rate set.");
        out += "kelvix_rate_set_currencies " + std::to_string(gauges.currencies) + "\n";
        Header(out, "kelvix_rate_set_stale_currencies", "gauge",
               "Served currencies whose quote is more than three days old.");
        out += "kelvix_rate_set_stale_currencies " + std::to_string(gauges.staleCurrencies) + "\n";
    }
    RenderProviders(gauges.providers, out);
    RenderHistory(gauges.history, out);
    Header(out, "kelvix_rate_refreshes_total", "counter", "Refresh attempts, by provider and outcome.");
    // The lock is held until return. It covers the refreshes read here and the heldValues read in
    // RenderConsensus, and CountRefresh and CountHeldValues wait meanwhile.
    std::lock_guard<std::mutex> lock(m.refreshMutex);
    for (const auto& [key, n] : m.refreshes)
        out += "kelvix_rate_refreshes_total{provider=\"" + key.first + "\",outcome=\"" +
            REFRESH_OUTCOME_LABELS[key.second] + "\"} " + std::to_string(n) + "\n";
    RenderConsensus(m, gauges.providers, out);
    return out;
}

}  // namespace kelvix::service
