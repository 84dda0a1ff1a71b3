// The service's routes, in one table that also names them in the metrics,
// and what it answers from the served set for a request target: the currency
// page, the quote CSV or a 404, and from the history the history CSV,
// whether the target is in origin form
// ("/path?query") or absolute form ("http://host:port/path?query", as sent
// to a proxy).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "currency/history_wire.h"
#include "service/rates/rate_store.h"

namespace kelvix::service {

enum RouteId {
    ROUTE_PAGE,
    ROUTE_QUOTES,
    ROUTE_STATUS,
    ROUTE_HEALTH,
    ROUTE_METRICS,
    ROUTE_OTHER,
    ROUTE_HISTORY,
    ROUTE_COUNT
};

// How a route is answered: from the served set or from the history, through
// the answer cache, with validators; or built for each request for the
// operators, never cached.
enum RouteKind { FROM_RATES, FROM_HISTORY, FOR_OPERATORS };

struct Route {
    RouteId id;
    const char* path;  // also its label in the metrics ("other" for any other path)
    RouteKind kind;
};

inline constexpr Route ROUTES[ROUTE_COUNT] = {
    {ROUTE_PAGE, "/currency", FROM_RATES},       {ROUTE_QUOTES, "/d/quotes.csv", FROM_RATES},
    {ROUTE_STATUS, "/status", FOR_OPERATORS},    {ROUTE_HEALTH, "/healthz", FOR_OPERATORS},
    {ROUTE_METRICS, "/metrics", FOR_OPERATORS},  {ROUTE_OTHER, "other", FROM_RATES},
    {ROUTE_HISTORY, HISTORY_PATH, FROM_HISTORY},
};

// The route of a path (the ROUTE_OTHER row for any path not in the table).
const Route& RouteOf(std::string_view path);
// The routes' labels in the metrics, by RouteId.
std::span<const char* const> RouteLabels();

struct ServiceReply {
    int status = 404;
    std::string body;
    const char* contentType = "text/plain";
    std::string etag;  // for a 200 answer of the page, the quotes or a history, from its source and the body
};

// Splits a target into path and query (without the '?'). An absolute-form
// target loses its scheme and authority; an absolute URL without a path has
// the path "/". Nonzero on success; 0 for other forms ("*", "host:port").
int SplitTarget(std::string_view target, std::string_view& path, std::string_view& query);

// The reply for a GET of target with the given rates.
ServiceReply AnswerRequest(const RateSnapshot& rates, std::string_view target);

}  // namespace kelvix::service
