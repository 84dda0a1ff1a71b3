// An in-process rate service on a loopback port, and a bounded quote load
// driver, for the server tests and the load benchmark.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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

using Fields = std::vector<std::pair<std::string, std::string>>;

// A reply as a client reads it: a 304 (or an answer to HEAD) has no body
// whatever its Content-Length says.
struct Reply {
    int status = 0;
    Fields fields;
    std::string body;
    std::string get_header_value(const std::string& name) const;  // the first field of that name, or ""
    bool has_header(const std::string& name) const;
};

// One GET of target with the given fields, on a fresh connection that the
// request closes; nothing when no whole reply came.
std::optional<Reply> GetReply(int port, const std::string& target, const Fields& fields = {});

}  // namespace kelvix::service::test
