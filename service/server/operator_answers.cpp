// The status page, the health check and the metrics' gauges of the served set.
#include "service/server/operator_answers.h"

#include <algorithm>

#include "service/server/status_page.h"

namespace kelvix::service {
namespace {

// Each age counts seconds back from now, and a zero time means it never happened. The accepted age
// falls back to p.since when nothing has succeeded yet: with now 1000, lastSuccess 0 and since
// 940, it is 60. A missing quote gives -1, and a provider that is not failing gives 0.
ProviderGauges ProviderGaugesOf(const ProviderStatus& p, long long now)
{
    // The age is clamped at zero, so a time ahead of now reads as 0 and never as a negative age.
    auto since = [now](long long when) { return double(std::max<long long>(0, now - when)); };
    ProviderGauges gauges;
    gauges.name = p.provider->name;
    gauges.acceptedAgeSeconds = since(p.lastSuccess ? p.lastSuccess : p.since);
    gauges.quoteAgeSeconds = p.newestQuote ? since(p.newestQuote) : -1;
    gauges.failingSeconds = p.failingSince ? since(p.failingSince) : 0;
    return gauges;
}

// The history's state and size; not kept when there is none.
HistoryGauges HistoryGaugesOf(const HistoryStore* store, long long now)
{
    HistoryGauges gauges;
    // A null store and a store without a current snapshot both leave the default gauges.
    std::shared_ptr<const HistorySnapshot> history = store ? CurrentHistory(*store) : nullptr;
    if (!history)
        return gauges;
    gauges.state = store->readOnly ? HISTORY_READ_ONLY : HISTORY_OPEN;
    gauges.days = history->days;
    gauges.rows = history->rows;
    // newestDay counts days, so day 20000 gives 1728000000 seconds; a negative day means none and
    // gives -1.
    gauges.newestDaySeconds = history->newestDay >= 0 ? double(history->newestDay) * 86400 : -1;
    gauges.skippedRows = store->skippedRows;
    gauges.writeFailures = store->writeFailures.load();
    long long since = store->failingSince.load();
    gauges.failingSeconds = since ? double(std::max<long long>(0, now - since)) : 0;
    return gauges;
}

}  // namespace

// Any route other than status and health takes the metrics branch.
OperatorAnswer BuildOperatorAnswer(RouteId route, const RateSnapshot* rates,
                                   const std::vector<ProviderStatus>& providers, ServiceMetrics& metrics, long long now,
                                   const HistoryStore* history, const ConsensusBoard* consensus)
{
    OperatorAnswer answer;
    // A set without quotes counts as no set, so health and the rate gauges treat it like a null
    // rates.
    bool usable = rates && !rates->set.quotes.empty();
    if (route == ROUTE_STATUS) {
        // The status page is built even when no set is served, from an empty snapshot.
        answer.body = BuildStatusPage(rates ? *rates : RateSnapshot{}, providers, now, consensus);
        answer.contentType = "application/json";
    } else if (route == ROUTE_HEALTH) {
        answer.status = usable ? 200 : 503;
        answer.body = usable ? "ok: serving " + std::to_string(rates->set.quotes.size()) + " currencies\n"
                             : std::string("no usable rate set\n");
    } else {
        RateGauges gauges;
        gauges.loaded = usable;
        gauges.ageSeconds = usable ? double(std::max<long long>(0, now - rates->modifiedAt)) : 0;
        gauges.currencies = usable ? long(rates->set.quotes.size()) : 0;
        gauges.staleCurrencies = usable ? CountStaleQuotes(rates->set, now) : 0;
        for (const ProviderStatus& p : providers) {
            gauges.providers.push_back(ProviderGaugesOf(p, now));
            // Held currencies are filled in only when a consensus board is kept; otherwise the
            // gauge keeps its default.
            if (consensus)
                gauges.providers.back().heldCurrencies = double(HeldCurrencies(*consensus, p.provider->name, now));
        }
        gauges.history = HistoryGaugesOf(history, now);
        answer.body = RenderMetrics(metrics, RouteLabels(), gauges);
        answer.contentType = "text/plain; version=0.0.4; charset=utf-8";
    }
    return answer;
}

}  // namespace kelvix::service
