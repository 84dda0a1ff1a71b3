// The service's HTTP server: cpp-httplib with a fixed worker pool, a bounded
// backlog, per-request deadlines so slow clients cannot hold a worker, the
// two routes, absolute-form targets and one log line per request.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "service/rate_store.h"

namespace kelvix::service {

struct ServerLimits {
  int workers = 8;                  // fixed pool of connection workers
  int maxPending = 256;             // accepted connections waiting; beyond: 503 and close
  int ioTimeoutMs = 5000;           // longest wait for one read or write
  int requestDeadlineMs = 10000;    // whole request: read, answer and write
  int keepAliveIdleMs = 2000;       // idle wait for the next request on a connection
  int keepAliveMaxRequests = 100;   // requests per connection
};

struct ServiceServer;

std::unique_ptr<ServiceServer> CreateServiceServer(RateStore &store, const ServerLimits &limits,
                                                   std::FILE *log);
void DestroyServiceServer(ServiceServer *server);
// Binds host:port (port 0 picks a free one); returns the bound port, or -1.
int BindServiceServer(ServiceServer &server, const std::string &host, int port);
// Serves until StopServiceServer; nonzero when it stopped cleanly.
int RunServiceServer(ServiceServer &server);
void StopServiceServer(ServiceServer &server);

}  // namespace kelvix::service

// unique_ptr support for the opaque server.
template <>
struct std::default_delete<kelvix::service::ServiceServer> {
  void operator()(kelvix::service::ServiceServer *s) const { kelvix::service::DestroyServiceServer(s); }
};
