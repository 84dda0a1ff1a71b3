// Hostile clients against the real service program over loopback: one table
// of attacks, each bounded in bytes and time, each followed by a normal quote
// request (from another loopback address than the attackers') and a look at
// the program's resident memory. Every case prints its outcome, so the same
// run can describe another build of the program (KELVIX_ATTACK_PROGRAM names it).
#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include "service/rates/quote_csv.h"
#include "tests/service/server/attack_support.h"

namespace {

using namespace kelvix::service;
using namespace kelvix::service::test;
using namespace std::chrono_literals;

constexpr long RSS_GROWTH_BOUND_KIB = 64 * 1024;  // over the program's memory after start-up
constexpr std::size_t ATTACK_BYTES = 32 << 20;    // most any one attack sends
constexpr int FILE_LIMIT = 512;                   // the program's descriptors: the flood exceeds it
constexpr double FAIR_SHARE = 0.95;               // of the normal client's requests answered within 1 s

std::string Repeat(char c, std::size_t n)
{
    return std::string(n, c);
}

std::string Compressed(bool brotli, std::size_t zeros)
{
    std::string plain(zeros, '\0');
    std::string out(plain.size() / 100 + 4096, '\0');
    if (brotli) {
        std::size_t size = out.size();
        BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, plain.size(), reinterpret_cast<const uint8_t*>(plain.data()),
                              &size, reinterpret_cast<uint8_t*>(out.data()));
        out.resize(size);
        return out;
    }
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 16 + 15, 9, Z_DEFAULT_STRATEGY);  // gzip wrapper
    z.next_in = reinterpret_cast<Bytef*>(plain.data());
    z.avail_in = uInt(plain.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Sends head, then more bytes (chunk after chunk) until the server stops
// taking them or ATTACK_BYTES are sent; the server must answer one of the
// statuses and close the connection before that. (What counts as sent
// includes the few MiB that the loopback socket buffers hold.)
Outcome Flood(int port, const std::string& head, const std::function<std::string(std::size_t)>& chunk,
              std::initializer_list<const char*> statuses)
{
    int fd = Connect(port, 3000);
    std::size_t sent = 0;
    bool stopped = fd < 0 || !SendAll(fd, head);
    auto end = Clock::now() + 10s;
    while (!stopped && sent < ATTACK_BYTES && Clock::now() < end) {
        std::string bytes = chunk(sent);
        if (!SendAll(fd, bytes))
            break;
        sent += bytes.size();
    }
    std::string reply = fd >= 0 ? ReadReply(fd, 4096) : "";
    if (fd >= 0)
        ::close(fd);
    std::string status = StatusOf(reply);
    bool answered = false;
    for (const char* s : statuses)
        answered |= status == s;
    return {answered && head.size() + sent < ATTACK_BYTES,
            "status " + status + " after " + std::to_string((head.size() + sent) / 1024) + " KiB sent"};
}

Outcome Refused(int port, const std::string& request, std::initializer_list<const char*> statuses)
{
    std::string reply = Exchange(port, request);
    std::string status = StatusOf(reply);
    bool ok = false;
    for (const char* s : statuses)
        ok |= status == s;
    return {ok && CountOf(reply, "HTTP/1.") == 1,
            "status " + status + ", " + std::to_string(CountOf(reply, "HTTP/1.")) + " response(s), " +
                std::to_string(reply.size()) + " bytes"};
}

// A compressed body, refused from its head: what it would expand to if it
// were decoded does not matter.
Outcome EncodedBody(int port, const std::string& path, const std::string& encoding, const std::string& body)
{
    return Refused(port,
                   "POST " + path + " HTTP/1.1\r\nHost: x\r\nContent-Encoding: " + encoding +
                       "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body,
                   {"400", "413"});
}

// Probes every half second for about the given time while attackers run;
// holds when every probe was answered within a second.
Outcome ProbesWithinASecond(int port, Clock::duration during)
{
    ProbeRecord record = ProbeDuring(port, during, 500ms, 3000);
    return {record.failed == 0 && record.worst < 1.0, record.Describe()};
}

Outcome SlowKeepAliveClients(int port)
{
    std::atomic<bool> done{false};
    std::vector<std::thread> clients;
    for (int c = 0; c < 8; ++c) {
        clients.emplace_back([&] {
            int fd = Connect(port, 15000);
            const std::string request = Get("/currency?u");
            while (fd >= 0 && !done) {  // one byte every 150 ms: a request about every 6 s
                bool ok = true;
                for (std::size_t i = 0; ok && i < request.size() && !done; ++i) {
                    ok = SendAll(fd, request.substr(i, 1));
                    std::this_thread::sleep_for(150ms);
                }
                if (!ok || done || ReadOneResponse(fd).empty())
                    break;
            }
            if (fd >= 0)
                ::close(fd);
        });
    }
    std::this_thread::sleep_for(300ms);
    Outcome outcome = ProbesWithinASecond(port, 8s);
    done = true;
    for (std::thread& t : clients)
        t.join();
    return outcome;
}

// Still open: the server has not closed it.
bool StillOpen(int fd)
{
    char byte;
    return ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

// count idle connections, spread over sources loopback addresses (each of
// which holds at most the per-address limit).
Outcome IdleConnections(int port, int count, int sources = 1)
{
    std::vector<int> idle;
    for (int i = 0; i < count; ++i) {
        std::string source = sources == 1 ? ATTACKER : "127.0.0." + std::to_string(10 + i % sources);
        int fd = Connect(port, 2000, source.c_str());
        if (fd >= 0)
            idle.push_back(fd);
    }
    std::this_thread::sleep_for(200ms);
    int open = 0;
    for (int fd : idle)
        open += StillOpen(fd);
    Outcome outcome = ProbesWithinASecond(port, 2s);
    for (int fd : idle)
        ::close(fd);
    outcome.what = std::to_string(idle.size()) + " connected, " + std::to_string(open) + " kept open; " + outcome.what;
    if (count > FILE_LIMIT) {  // past the descriptor limit: accept fails; once they close it must serve
        double seconds = 0;
        std::this_thread::sleep_for(200ms);
        outcome.held = Probe(port, seconds);
        outcome.what += "; after closing: " + std::string(outcome.held ? "answered" : "no answer");
    }
    return outcome;
}

Outcome NeverReadingClients(int port)
{
    std::vector<int> stuck;
    std::string many;
    for (int i = 0; i < 200; ++i)
        many += Get("/currency?u");
    for (int c = 0; c < 10; ++c) {
        int fd = Connect(port, 1000);
        if (fd < 0)
            continue;
        SendAll(fd, many);
        stuck.push_back(fd);
    }
    Outcome outcome = ProbesWithinASecond(port, 2s);
    for (int fd : stuck)
        ::close(fd);
    return outcome;
}

Outcome Pipelined(int port)
{
    std::string reply =
        Exchange(port, Get("/currency?u") + Get(QuoteTarget()) + Get("/currency?u", "Connection: close\r\n"));
    int answers = CountOf(reply, "HTTP/1.1 200");
    return {answers == 3, std::to_string(answers) + " of 3 answered"};
}

Outcome Ranges(int port)
{
    std::string ranges = "Range: bytes=0-";
    for (int i = 0; i < 2000; ++i)
        ranges += ",0-";
    std::string whole = Exchange(port, Get(QuoteTarget(), "Connection: close\r\n"));
    std::string ranged = Exchange(port, Get(QuoteTarget(), ranges + "\r\nConnection: close\r\n"));
    std::size_t body = whole.size() - whole.find("\r\n\r\n");
    std::size_t rangedBody = ranged.size() - std::min(ranged.size(), ranged.find("\r\n\r\n"));
    return {StatusOf(ranged) == "200" && rangedBody == body,
            "status " + StatusOf(ranged) + ", body " + std::to_string(rangedBody) + " bytes (whole " +
                std::to_string(body) + ")"};
}

Outcome NotCompressed(int port)
{
    std::string reply =
        Exchange(port, Get(QuoteTarget(), "Accept-Encoding: br, gzip, deflate\r\nConnection: close\r\n"));
    bool plain =
        reply.find("Content-Encoding") == std::string::npos && reply.find("\"USDAED=X\",") != std::string::npos;
    return {StatusOf(reply) == "200" && plain, plain ? "plain text" : "compressed"};
}

// A thousand connections run the load for 8 s (after a second to open them)
// while the normal client asks every 100 ms with a 2 s time-out: at least
// FAIR_SHARE of its answers must come within a second.
Outcome FairShareUnder(int port, MassLoad& load)
{
    load.connections = int(std::min<long>(load.connections, RaiseOwnFileLimit(4096) - 200));
    load.Start(port);
    std::this_thread::sleep_for(1s);
    ProbeRecord record = ProbeDuring(port, 8s, 100ms, 2000);
    load.Stop();
    return {record.Share() >= FAIR_SHARE, record.Describe() + "; " + load.Describe()};
}

// Each connection sends one header byte every 4 s and reconnects when cut.
Outcome SlowConnections(int port)
{
    MassLoad load;
    load.drip = "GET /currency?u HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + Repeat('s', 64);
    return FairShareUnder(port, load);
}

// A quote query of count symbols; shift turns the list, so each shift is a
// query of its own that no cache holds.
std::string LongQuery(std::size_t count, std::size_t shift)
{
    static const RateSet seed = [] {
        RateSet set;
        set.quotes.resize(26 * 26);
        for (std::size_t i = 0; i < set.quotes.size(); ++i)
            set.quotes[i].code = std::string{char('A' + i / 26), char('A' + i % 26), 'X'};
        return set;
    }();
    std::string target = "/d/quotes.csv?s=";
    for (std::size_t i = 0; i < count; ++i)
        target += "USD" + seed.quotes[(i + shift) % seed.quotes.size()].code + "=X,";
    target.back() = '&';
    return target + "f=sl1d1t1ba&e=.csv";
}

// Each connection pipelines 20 quote queries of count symbols, reads the
// answers and sends 20 more, and reconnects when cut.
Outcome PipeliningConnections(int port, std::size_t count, int connections)
{
    MassLoad load;
    load.connections = connections;
    for (std::size_t b = 0; b < 64; ++b) {
        std::string burst;
        for (std::size_t r = 0; r < 20; ++r)
            burst += Get(LongQuery(count, b * 20 + r));
        load.bursts.push_back(std::move(burst));
    }
    load.burstAnswers = 20;
    return FairShareUnder(port, load);
}

// The body of a request whose Content-Length has a name the library takes for
// another field: it was served as a second request.
Outcome SmuggledBody(int port, const std::string& name)
{
    std::string inner = Get("/d/quotes.csv?s=USDEUR=X");
    std::string reply = Exchange(port, Get("/currency?u", name + " " + std::to_string(inner.size()) + "\r\n") + inner);
    int statuses = CountOf(reply, "HTTP/1.1 ");
    return {StatusOf(reply) == "400" && statuses == 1 && reply.find("USDEUR") == std::string::npos,
            "status " + StatusOf(reply) + ", " + std::to_string(statuses) + " response(s)"};
}

// A Content-Length that is not plain digits gets one 400 from the service
// (libmicrohttpd never judges the client's length: the service gives every
// request its own length field first), and what follows the head is never
// read as a second request.
Outcome LengthRefused(int port, const std::string& length)
{
    std::string inner = Get("/d/quotes.csv?s=USDEUR=X");
    std::string reply = Exchange(port, Get("/currency?u", "Content-Length: " + length + "\r\n") + inner);
    int statuses = CountOf(reply, "HTTP/1.");
    return {StatusOf(reply) == "400" && statuses == 1 && reply.find("USDEUR") == std::string::npos,
            "status " + StatusOf(reply) + ", " + std::to_string(statuses) + " response(s), nothing served"};
}

// Neither signal stops the service; each is logged.
Outcome SignalsThatDoNotStop(AttackedProgram& program)
{
    ::kill(program.pid, SIGUSR1);
    ::kill(program.pid, SIGHUP);
    bool logged = program.WaitForLog("ignored SIGUSR1", 2s) && program.WaitForLog("nothing to read again", 2s);
    double seconds;
    bool answered = Probe(program.port, seconds);
    return {logged && answered,
            std::string(logged ? "both logged" : "not logged") + ", " +
                (answered ? "still answering" : "NOT ANSWERING")};
}

Outcome SigtermDuringKeepAlive(AttackedProgram& program)
{
    std::atomic<bool> done{false};
    std::thread client([&] {
        int fd = Connect(program.port, 1000);
        // A polite client: a request every 300 ms, well within the keep-alive time.
        while (fd >= 0 && !done && SendAll(fd, Get("/currency?u")) && !ReadOneResponse(fd).empty())
            std::this_thread::sleep_for(300ms);
        if (fd >= 0)
            ::close(fd);
    });
    std::this_thread::sleep_for(300ms);
    Outcome outcome = program.StopWith(SIGTERM);
    done = true;
    client.join();
    return outcome;
}

const std::vector<Attack>& Attacks()
{
    static const std::string gzipBomb = Compressed(false, 1 << 20), brBomb = Compressed(true, 1 << 20);
    static const std::vector<Attack> attacks = {
        {"request line without LF",
         [](AttackedProgram& s) {
             return Flood(s.port, "GET /", [](std::size_t) { return Repeat('a', 65536); }, {"414"});
         }},
        {"19,000 headers of 8 KB",
         [](AttackedProgram& s) {
             return Flood(
                 s.port, "GET /currency?u HTTP/1.1\r\nHost: x\r\n",
                 [](std::size_t sent) { return "X-" + std::to_string(sent) + ": " + Repeat('h', 8000) + "\r\n"; },
                 {"431"});
         }},
        {"101 short headers",
         [](AttackedProgram& s) {
             std::string headers;
             for (int i = 0; i < 101; ++i)
                 headers += "X-" + std::to_string(i) + ": 1\r\n";
             return Refused(s.port, Get(QuoteTarget(), headers), {"431"});
         }},
        {"18 KB of headers in three lines",
         [](AttackedProgram& s) {
             std::string h = Repeat('h', 6000);
             return Refused(s.port, Get(QuoteTarget(), "A: " + h + "\r\nB: " + h + "\r\nC: " + h + "\r\n"), {"431"});
         }},
        {"15 KB of headers is still served",
         [](AttackedProgram& s) {
             std::string h = Repeat('h', 7000);
             std::string reply =
                 Exchange(s.port, Get(QuoteTarget(), "A: " + h + "\r\nB: " + h + "\r\nConnection: close\r\n"));
             return Outcome{StatusOf(reply) == "200", "status " + StatusOf(reply)};
         }},
        {"chunked POST of 200 MB",
         [](AttackedProgram& s) {
             return Flood(s.port, "POST /d/quotes.csv HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n",
                          [](std::size_t) { return "10000\r\n" + Repeat('b', 65536) + "\r\n"; }, {"413"});
         }},
        {"POST without a length to an unknown path",
         [](AttackedProgram& s) {
             return Flood(s.port, "POST /nowhere HTTP/1.1\r\nHost: x\r\n\r\n",
                          [](std::size_t) { return Repeat('b', 65536); }, {"405"});
         }},
        {"gzip body of 1 MiB zeros",
         [](AttackedProgram& s) { return EncodedBody(s.port, "/nowhere", "gzip", gzipBomb); }},
        {"br body of 1 MiB zeros",
         [](AttackedProgram& s) { return EncodedBody(s.port, "/d/quotes.csv", "br", brBomb); }},
        {"GET whose body is a second request",
         [](AttackedProgram& s) {
             std::string inner = Get("/d/quotes.csv?s=USDEUR=X");
             return Refused(s.port,
                            Get("/currency?u", "Content-Length: " + std::to_string(inner.size()) + "\r\n") + inner,
                            {"400", "413"});
         }},
        {"Content-Length with a space before the colon, its body a second request",
         [](AttackedProgram& s) { return SmuggledBody(s.port, "Content-Length :"); }},
        {"Content-Length with a tab before the colon, its body a second request",
         [](AttackedProgram& s) { return SmuggledBody(s.port, "Content-Length\t:"); }},
        {"Content-Length with a CR before the colon, its body a second request",
         [](AttackedProgram& s) { return SmuggledBody(s.port, "Content-Length\r:"); }},
        {"Content-Length -1, its body a second request",
         [](AttackedProgram& s) { return LengthRefused(s.port, "-1"); }},
        {"Content-Length +49, its body a second request",
         [](AttackedProgram& s) { return LengthRefused(s.port, "+49"); }},
        {"NUL in the target",
         [](AttackedProgram& s) {
             return Refused(s.port, Get(std::string("/d/quotes.csv?s=USDEUR=X\0", 26) + "USDJPY=X"), {"400"});
         }},
        {"NUL in a header value, 24 KB head",
         [](AttackedProgram& s) {
             return Refused(s.port, Get(QuoteTarget(), std::string("A: b\0", 5) + Repeat('c', 24000) + "\r\n"),
                            {"431"});
         }},
        {"NUL hiding a field in a header value",
         [](AttackedProgram& s) {
             return Refused(s.port, Get(QuoteTarget(), std::string("A: b\0\r\nContent-Length: 49", 26) + "\r\n"),
                            {"400"});
         }},
        {"bare CR in the target", [](AttackedProgram& s) { return Refused(s.port, Get("/currency?u\rX"), {"400"}); }},
        {"bare CR in a header value",
         [](AttackedProgram& s) { return Refused(s.port, Get(QuoteTarget(), "A: 1\r2\r\n"), {"400"}); }},
        {"DEL in a header value",
         [](AttackedProgram& s) { return Refused(s.port, Get(QuoteTarget(), "A: 1\x7f\r\n"), {"400"}); }},
        {"two Host fields",
         [](AttackedProgram& s) { return Refused(s.port, Get(QuoteTarget(), "Host: y\r\n"), {"400"}); }},
        {"HTTP/1.1 without Host",
         [](AttackedProgram& s) {
             return Refused(s.port, "GET " + QuoteTarget() + " HTTP/1.1\r\nConnection: close\r\n\r\n", {"400"});
         }},
        {"Expect 100-continue",
         [](AttackedProgram& s) {
             std::string reply = Exchange(s.port, Get(QuoteTarget(), "Expect: 100-continue\r\n"));
             return Outcome{StatusOf(reply) == "200" && CountOf(reply, "HTTP/1.1 ") == 1,
                            "status " + StatusOf(reply) + ", " + std::to_string(CountOf(reply, "HTTP/1.1 ")) +
                                " status line(s)"};
         }},
        {"HTTP/2.0 request line",
         [](AttackedProgram& s) { return Refused(s.port, "GET /currency?u HTTP/2.0\r\nHost: x\r\n\r\n", {"505"}); }},
        {"HTTP/1.2 is served as 1.1",
         [](AttackedProgram& s) {
             std::string reply =
                 Exchange(s.port, "GET " + QuoteTarget() + " HTTP/1.2\r\nHost: x\r\nConnection: close\r\n\r\n");
             return Outcome{StatusOf(reply) == "200", "status " + StatusOf(reply)};
         }},
        {"quote query of 1,000 symbols",
         [](AttackedProgram& s) { return Refused(s.port, Get(LongQuery(1000, 0), "Connection: close\r\n"), {"400"}); }},
        {"Range of 2,001 overlapping parts", [](AttackedProgram& s) { return Ranges(s.port); }},
        {"compression asked for", [](AttackedProgram& s) { return NotCompressed(s.port); }},
        {"three pipelined requests", [](AttackedProgram& s) { return Pipelined(s.port); }},
        {"10 clients that never read", [](AttackedProgram& s) { return NeverReadingClients(s.port); }},
        {"8 slow keep-alive clients", [](AttackedProgram& s) { return SlowKeepAliveClients(s.port); }},
        {"300 idle connections from one address", [](AttackedProgram& s) { return IdleConnections(s.port, 300); }},
        {"connections past the descriptor limit from 11 addresses",
         [](AttackedProgram& s) { return IdleConnections(s.port, FILE_LIMIT + 100, 11); }},
        {"1,000 connections sending a header byte every 4 s",
         [](AttackedProgram& s) { return SlowConnections(s.port); }},
        {"990 connections pipelining 20 queries of 1,000 symbols",
         [](AttackedProgram& s) { return PipeliningConnections(s.port, 1000, 990); }},
        {"1,000 connections pipelining 20 uncached queries of 256 symbols",
         [](AttackedProgram& s) { return PipeliningConnections(s.port, MAX_SYMBOLS, 1000); }},
        {"SIGUSR1, and SIGHUP without a configuration file", SignalsThatDoNotStop},
    };
    static std::vector<Attack> all = [] {
        std::vector<Attack> rows = attacks;
        for (Attack& row : ProgramAttacks())
            rows.push_back(std::move(row));
        rows.push_back({"SIGTERM while a keep-alive client sends", SigtermDuringKeepAlive, true});
        return rows;
    }();
    return all;
}

TEST(ServiceAttacks, EachIsRefusedOrServedAndTheServiceStaysUpWithinMemory)
{
    AttackedProgram service;
    auto start = [&] {
        std::vector<std::string> arguments = {"--offline", "--data-dir", (AttackFolder("table") / "data").string()};
        for (const std::string& a : SeedArguments())
            arguments.push_back(a);
        return service.Start("table", arguments, FILE_LIMIT);
    };
    ASSERT_TRUE(start());
    double seconds;
    ASSERT_TRUE(Probe(service.port, seconds));
    const long baseKib = service.RssKib();
    std::printf("attack: start: RSS %ld KiB\n", baseKib);
    for (const Attack& attack : Attacks()) {
        SCOPED_TRACE(attack.name);
        auto begin = Clock::now();
        Outcome outcome = attack.run(service);
        double took = Seconds(Clock::now() - begin);
        EXPECT_TRUE(outcome.held) << outcome.what;
        if (attack.stopsService) {
            std::printf("attack: %s: %s\n", attack.name, outcome.what.c_str());
            continue;
        }
        bool up = Probe(service.port, seconds);
        long rss = service.RssKib();
        std::printf("attack: %s: %s; then %s in %.3f s, RSS %ld KiB (%.1f s)\n", attack.name, outcome.what.c_str(),
                    up ? "answered" : "NO ANSWER", seconds, rss, took);
        std::fflush(stdout);
        EXPECT_TRUE(up);
        EXPECT_LT(rss - baseKib, RSS_GROWTH_BOUND_KIB);
        if (!up || rss < 0) {  // the program ended or hangs: start it again for the next cases
            service.Stop();
            ASSERT_TRUE(start());
        }
    }
    service.Stop();
}

// What came back until the server closed the connection, and whether it
// closed it cleanly (not reset, not left open).
std::string UntilClosed(int port, const std::string& request, bool& clean)
{
    int fd = Connect(port);
    clean = false;
    if (fd < 0)
        return {};
    SendAll(fd, request);  // the server may answer and close before all of it is sent
    std::string reply;
    char buffer[65536];
    ssize_t n;
    while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
        reply.append(buffer, std::size_t(n));
    clean = n == 0;
    ::close(fd);
    return reply;
}

// Requests answered with status in the program's log, and in its metrics.
std::pair<int, long> LoggedAndCounted(AttackedProgram& program, const std::string& status)
{
    std::string log = program.Log();
    int logged = 0;
    for (std::size_t at = 0; (at = log.find(" " + status + " ", at)) != std::string::npos; ++at) {
        std::size_t line = log.rfind('\n', at) + 1;
        logged += log.compare(line, 20, "kelvix-rate-service:") != 0;
    }
    std::string metrics = Exchange(program.port, Get("/metrics", "Connection: close\r\n"));
    long counted = 0;
    for (std::size_t at = 0; (at = metrics.find("status=\"" + status + "\"} ", at)) != std::string::npos; ++at)
        counted += std::atol(metrics.c_str() + metrics.find("} ", at) + 2);
    return {logged, counted};
}

// Every request the service will not take gets one well-formed refusal that
// closes the connection cleanly, one log line and one count, whoever gives
// it: the service, or the library past its memory for a head. Before, a query
// of about 470 keys or more was closed unanswered, unlogged and uncounted, and
// a length that is not plain digits got the library's 400 with its head twice.
TEST(ServiceAttacks, OversizeShapesGetOneAnswerLoggedCountedAndACleanClose)
{
    auto keys = [](int n) {
        std::string target = "/currency?u";
        for (int i = 1; i < n; ++i)
            target += "&a";
        return target;
    };
    auto headers = [](int n, const std::string& value) {
        std::string h;
        for (int i = 0; i < n; ++i)
            h += "X-" + std::to_string(i) + ": " + value + "\r\n";
        return h;
    };
    const std::string inner = Get("/d/quotes.csv?s=USDEUR=X");
    const struct {
        const char* shape;
        std::string request;
        const char* status;
    } cases[] = {
        {"33 query keys", Get(keys(33)), "414"},
        {"600 query keys", Get(keys(600)), "414"},
        {"7,000 query keys in 14 KB", Get(keys(7000)), "414"},
        {"a 33-byte query key", Get("/currency?" + Repeat('k', 33) + "=1"), "414"},
        {"a 13 KB query value", Get("/d/quotes.csv?s=" + Repeat('X', 13000)), "414"},
        {"101 headers", Get(QuoteTarget(), headers(101, "1")), "431"},
        {"700 short headers (past the library's memory)", Get("/currency?u", headers(700, "1")), "431"},
        {"6,000 short headers, sent on after the answer", Get("/currency?u", headers(6000, "1")), "431"},
        {"a 17 KB head", Get(QuoteTarget(), headers(3, Repeat('h', 5800))), "431"},
        {"Content-Length -1, a request after it", Get("/currency?u", "Content-Length: -1\r\n") + inner, "400"},
        {"Content-Length +49", Get("/currency?u", "Content-Length: +49\r\n") + inner, "400"},
        {"Content-Length 0x10", Get("/currency?u", "Content-Length: 0x10\r\n") + inner, "400"},
        {"Content-Length 38, a request as its body",
         Get("/currency?u", "Content-Length: " + std::to_string(inner.size()) + "\r\n") + inner, "413"},
    };
    AttackedProgram program;
    ASSERT_TRUE(program.Start("oversize", {"--offline"}, FILE_LIMIT));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        auto [loggedBefore, countedBefore] = LoggedAndCounted(program, c.status);
        bool clean;
        std::string reply = UntilClosed(program.port, c.request, clean);
        std::string head = reply.substr(0, reply.find("\r\n\r\n"));
        EXPECT_EQ(StatusOf(reply), c.status) << head;
        EXPECT_EQ(CountOf(reply, "HTTP/1."), 1) << reply.substr(0, 400);
        EXPECT_NE(head.find("\r\nConnection: close"), std::string::npos) << head;
        EXPECT_NE(head.find("\r\nContent-Length: "), std::string::npos) << head;
        EXPECT_TRUE(clean) << "the connection was reset or left open";
        EXPECT_EQ(reply.find("USDEUR"), std::string::npos) << "what followed the head was served";
        ASSERT_TRUE(program.WaitForLog(" " + std::string(c.status) + " ", 2s, loggedBefore + 1));
        auto [logged, counted] = LoggedAndCounted(program, c.status);
        EXPECT_EQ(logged, loggedBefore + 1);
        EXPECT_EQ(counted, countedBefore + 1);
    }
    program.Stop();
}

}  // namespace
