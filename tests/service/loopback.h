// An in-process rate service on a loopback port, and a bounded quote load
// driver, for the server tests and the load benchmark.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "service/server/http_server.h"
#include "service/rates/rate_store.h"

namespace kelvix::service::test {

struct LoopbackServer {
    RateStore store;
    std::shared_ptr<HistoryStore> history;  // the history it answers from, when set before the start
    std::unique_ptr<ServiceServer> server;
    std::thread thread;
    int port = -1;
    std::atomic<bool> ended{false};
};

// Starts serving set on 127.0.0.1 with a free port; nonzero on success.
int StartLoopbackServer(LoopbackServer& loopback, RateSet set, const ServerLimits& limits = ServerLimits{});
void StopLoopbackServer(LoopbackServer& loopback);

struct LoadResult {
    long requests = 0;
    long errors = 0;
    double seconds = 0;
    double p50Micros = 0;
    double p99Micros = 0;
};

// total GETs of target spread over connections keep-alive clients; a reply
// counts as an error unless it is 200 with exactly expectedLines CR LF lines.
LoadResult RunQuoteLoad(int port, int connections, long total, const std::string& target, std::size_t expectedLines);

// Sends raw bytes on a fresh connection and returns all that comes back
// until the server closes it (or 5 s pass).
std::string RawExchange(int port, const std::string& request);

}  // namespace kelvix::service::test
