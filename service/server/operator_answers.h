// The operators' answers: the status page, the health check and the metrics,
// built for each request from the served set, the providers' states and the
// counters, and never cached.
#pragma once

#include <string>
#include <vector>

#include "service/history/history_store.h"
#include "service/metrics.h"
#include "service/providers/provider_status.h"
#include "service/rates/rate_store.h"
#include "service/server/routes.h"

namespace kelvix::service {

struct OperatorAnswer {
    int status = 200;
    std::string body;
    const char* contentType = "text/plain";
};

// The answer of an operators' route (ROUTE_STATUS, ROUTE_HEALTH or
// ROUTE_METRICS) at now; rates is null while no set is served.
// consensus is the providers' board as last judged, null when none is kept.
OperatorAnswer BuildOperatorAnswer(RouteId route, const RateSnapshot* rates,
                                   const std::vector<ProviderStatus>& providers, ServiceMetrics& metrics, long long now,
                                   const HistoryStore* history = nullptr, const ConsensusBoard* consensus = nullptr);

}  // namespace kelvix::service
