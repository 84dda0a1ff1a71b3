// The service's HTTP server: libmicrohttpd driven by one event loop, with
// bounded memory per connection, request limits counted as bytes arrive, a
// deadline per request, the routes answered from the set with their caching
// headers, the operators' routes, and one log line per request.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "service/history/history_store.h"
#include "service/providers/provider_status.h"
#include "service/rates/rate_store.h"
#include "service/server/request_log.h"

namespace kelvix::service {

struct ServerLimits {
    int maxConnections = 1000;                // open connections; beyond that a new one is closed at once
    int maxPerAddress = 64;                   // open connections of one client address (IPv6: one /64)...
    std::vector<std::string> frontAddresses;  // ...except these (a front's), which count only in the total
    int maxHeaderBytes = 16 * 1024;           // request line and headers together
    int maxHeaders = 100;                     // header lines per request
    int maxQueryKeys = 32;                    // keys in the query (Kelvix sends 3 at most)
    int maxQueryKeyBytes = 32;                // one query key (the routes' are one letter)
    int maxQueryValueBytes = 12 * 1024;       // one query value: 1,000 quote symbols fit, then 400
    int connectionMemory = 32 * 1024;         // buffer per connection: a longer head is refused unread
    int ioTimeoutMs = 5000;                   // a connection with no bytes either way is closed (whole seconds)
    int requestDeadlineMs = 10000;            // each request read, answered and written within this
};

struct ServiceServer;

std::unique_ptr<ServiceServer> CreateServiceServer(RateStore& store, const ServerLimits& limits, std::FILE* log);
void DestroyServiceServer(ServiceServer* server);
// Binds and listens on host:port (port 0 picks a free one); returns the bound
// port, or -1 and, if error is given, the system's reason. Connections wait
// in the backlog until RunServiceServer.
int BindServiceServer(ServiceServer& server, const std::string& host, int port, std::string* error = nullptr);
// Serves until StopServiceServer (which may come first, from any thread);
// nonzero when it stopped cleanly, else ServiceServerError says why.
int RunServiceServer(ServiceServer& server);
const std::string& ServiceServerError(const ServiceServer& server);
void StopServiceServer(ServiceServer& server);
// When the loop last took a turn (it does at least every 100 ms while it
// serves), in steady-clock milliseconds; 0 before it starts. Safe from any
// thread: a watchdog's proof that the loop is not stuck.
long long ServiceServerLastTurn(const ServiceServer& server);

// Replaces the per-address limit and the front addresses; safe from any
// thread while the server runs (it applies them within a sweep interval).
void SetServerAddressLimits(ServiceServer& server, int maxPerAddress, const std::vector<std::string>& frontAddresses);

// Set before RunServiceServer.
void SetServerLogFormat(ServiceServer& server, LogFormat format);
// The providers whose states the status page and the metrics show and whose
// next fetch the answers' freshness follows; null (the default) for a service
// that never fetches.
void SetServerProviders(ServiceServer& server, const ProviderBoard* providers);
// The history that /history.csv answers from; null (the default) when none
// is kept.
void SetServerHistory(ServiceServer& server, const HistoryStore* history);

}  // namespace kelvix::service

// unique_ptr support for the opaque server.
template <>
struct std::default_delete<kelvix::service::ServiceServer> {
    void operator()(kelvix::service::ServiceServer* s) const { kelvix::service::DestroyServiceServer(s); }
};
