// Loopback server start/stop, the load driver (httplib clients, one per
// thread, latencies gathered and sorted for the percentiles), a raw exchange
// and a GET read as clients read it.
#include "tests/service/loopback.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace kelvix::service::test {

// Installs the set in the store before the server exists, and binds port 0 so the system picks a
// free port. The serving thread starts only when that port comes back above zero; otherwise it
// returns 0 with no thread, and StopLoopbackServer later finds nothing to join.
int StartLoopbackServer(LoopbackServer& loopback, RateSet set, const ServerLimits& limits)
{
    InstallRates(loopback.store, MakeSnapshot(std::move(set)));
    loopback.server = CreateServiceServer(loopback.store, limits, nullptr);
    SetServerHistory(*loopback.server, loopback.history.get());
    loopback.port = BindServiceServer(*loopback.server, "127.0.0.1", 0);
    if (loopback.port <= 0)
        return 0;
    // The thread captures loopback by reference, so the LoopbackServer must outlive it until
    // StopLoopbackServer joins; ended turns true only after RunServiceServer has returned.
    loopback.thread = std::thread([&loopback] {
        RunServiceServer(*loopback.server);
        loopback.ended = true;
    });
    return 1;
}

void StopLoopbackServer(LoopbackServer& loopback)
{
    // Does nothing when no thread was started or it was already joined, so a failed start or a
    // second call needs no special handling.
    if (!loopback.thread.joinable())
        return;
    StopServiceServer(*loopback.server);
    loopback.thread.join();
}

LoadResult RunQuoteLoad(int port, int connections, long total, const std::string& target, std::size_t expectedLines)
{
    std::vector<std::vector<double>> latencies(connections);
    std::vector<long> errors(connections, 0);
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < connections; ++c) {
        // The first total % connections threads take one extra request so the shares add up to
        // total: total 10 over 3 connections gives 4, 3 and 3.
        long share = total / connections + (c < total % connections ? 1 : 0);
        // Each thread writes only its own slots latencies[c] and errors[c], and both vectors are
        // sized before any thread starts, so no lock is needed.
        threads.emplace_back([&, c, share] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_connection_timeout(5);
            client.set_read_timeout(5);
            latencies[c].reserve(share);
            for (long i = 0; i < share; ++i) {
                // The time covers the Get alone, in microseconds, and is recorded for failed
                // requests too, so requests counts every attempt.
                auto t0 = std::chrono::steady_clock::now();
                auto res = client.Get(target.c_str());
                auto t1 = std::chrono::steady_clock::now();
                latencies[c].push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
                std::size_t lines = 0;
                if (res) {
                    // Counts CR LF pairs, searching on past each one: a body "a\r\nb\r\n" gives 2
                    // lines, and "\r\n\r\n" also gives 2.
                    for (std::size_t at = res->body.find("\r\n"); at != std::string::npos;
                         at = res->body.find("\r\n", at + 2))
                        ++lines;
                }
                // A missing reply, a status other than 200 or a wrong line count each add exactly
                // one error for that request.
                if (!res || res->status != 200 || lines != expectedLines)
                    ++errors[c];
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    LoadResult result;
    // The span runs from before the first thread starts until all have joined, so it includes
    // client and connection setup.
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::vector<double> all;
    for (int c = 0; c < connections; ++c) {
        all.insert(all.end(), latencies[c].begin(), latencies[c].end());
        result.errors += errors[c];
    }
    result.requests = long(all.size());
    if (!all.empty()) {
        std::sort(all.begin(), all.end());
        // The sorted samples are indexed directly: 200 samples give p50 at index 100 and p99 at
        // index min(199, 198) = 198; a single sample gives index 0 for both.
        result.p50Micros = all[all.size() / 2];
        result.p99Micros = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    }
    return result;
}

std::string RawExchange(int port, const std::string& request)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // With a 5 s receive timeout, a silent server makes recv fail and end the read loop instead of
    // blocking forever.
    timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string reply;
    // Reading starts only if connect succeeds and one send takes the whole request; otherwise the
    // reply is empty. MSG_NOSIGNAL stops a closed peer from raising SIGPIPE.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
        char buffer[65536];
        ssize_t n;
        // Reads until the peer closes (0), an error or the timeout; whatever had arrived by then
        // is kept.
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            reply.append(buffer, std::size_t(n));
    }
    ::close(fd);
    return reply;
}

std::string Reply::get_header_value(const std::string& name) const
{
    // Matches names without regard to case, taking the first in arrival order; "" for an absent
    // field looks the same as an empty value, which has_header tells apart.
    for (const auto& [field, value] : fields) {
        if (strcasecmp(field.c_str(), name.c_str()) == 0)
            return value;
    }
    return "";
}

bool Reply::has_header(const std::string& name) const
{
    for (const auto& field : fields) {
        if (strcasecmp(field.first.c_str(), name.c_str()) == 0)
            return true;
    }
    return false;
}

std::optional<Reply> GetReply(int port, const std::string& target, const Fields& fields)
{
    // Connection: close makes the server end the connection after one reply, so RawExchange's read
    // stops at the close rather than at its timeout.
    std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    for (const auto& [name, value] : fields)
        request += name + ": " + value + "\r\n";
    std::string raw = RawExchange(port, request + "\r\n");
    std::size_t headEnd = raw.find("\r\n\r\n");
    if (raw.compare(0, 9, "HTTP/1.1 ") != 0 || headEnd == std::string::npos)
        return std::nullopt;
    Reply reply;
    // atoi reads the digits after the 9-byte prefix: "HTTP/1.1 304 Not Modified" gives 304.
    reply.status = std::atoi(raw.c_str() + 9);
    // Walks the field lines between the status line and the blank line, splitting each at its
    // first colon. Leading spaces and tabs are dropped from the value, so "Content-Length:  12"
    // gives "12"; a line with no colon before its CR LF is skipped.
    for (std::size_t at = raw.find("\r\n") + 2; at < headEnd;) {
        std::size_t end = raw.find("\r\n", at), colon = raw.find(':', at);
        if (colon < end) {
            std::size_t value = std::min(raw.find_first_not_of(" \t", colon + 1), end);
            reply.fields.emplace_back(raw.substr(at, colon - at), raw.substr(value, end - value));
        }
        at = end + 2;
    }
    // A 304 keeps an empty body whatever bytes follow the head.
    if (reply.status != 304)
        reply.body = raw.substr(headEnd + 4);
    std::string length = reply.get_header_value("Content-Length");
    // A body whose size differs from a given Content-Length counts as a reply that did not arrive
    // whole, so nothing is returned.
    if (reply.status != 304 && !length.empty() && reply.body.size() != std::size_t(std::atoll(length.c_str())))
        return std::nullopt;
    return reply;
}

}  // namespace kelvix::service::test
