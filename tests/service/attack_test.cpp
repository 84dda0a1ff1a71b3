// Hostile clients against the real service program over loopback: one table
// of attacks, each bounded in bytes and time, each followed by a normal quote
// request and a look at the program's resident memory. Every case prints its
// outcome, so the same run can describe another build of the program
// (KELVIX_ATTACK_PROGRAM names it).
#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "tests/service/service_program.h"

namespace {

using namespace kelvix::service::test;

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// 65536 KiB, that is 64 MiB, allowed above the RSS measured after the first probe; the test
// compares each later reading against that baseline.
constexpr long RSS_GROWTH_BOUND_KIB = 64 * 1024;  // over the program's memory after start-up
// 32 << 20 is 33,554,432 bytes. Flood holds only when the head plus the bytes sent stay under
// this, so the server must stop taking input before the client reaches it.
constexpr std::size_t ATTACK_BYTES = 32 << 20;    // most any one attack sends
// Passed to StartServiceProgram. The last attack opens FILE_LIMIT + 100 = 612 connections so that
// some accepts must fail.
constexpr int FILE_LIMIT = 512;                   // the program's descriptors: the flood exceeds it

double Seconds(Clock::duration d)
{
    // Converts to fractional seconds, for example 1500 ms becomes 1.5.
    return std::chrono::duration<double>(d).count();
}

// The service program with the 169-currency seed on a free loopback port.
struct Service : ServiceProgram {
    // A non-empty KELVIX_ATTACK_PROGRAM replaces the built program. The data folder is named after
    // this test's pid, so runs in parallel do not share one. Port 0 in the listen address leaves
    // the choice of port open; later code reads it from port.
    bool Start()
    {
        const char* program = std::getenv("KELVIX_ATTACK_PROGRAM");
        if (!program || !*program)
            program = KELVIX_SERVICE_PROGRAM;
        const std::string seeds = std::string(KELVIX_SOURCE_DIR) + "/service/seeds/";
        std::filesystem::path folder =
            std::filesystem::path(::testing::TempDir()) / ("kelvix-attack-" + std::to_string(::getpid()));
        return StartServiceProgram(*this, program, folder,
                                   {"--offline", "--listen", "127.0.0.1:0", "--data-dir", folder.string(), "--seed",
                                    seeds + "oxr-latest-2025-06-25.json", "--names",
                                    seeds + "oxr-currencies-2016-03.json"},
                                   FILE_LIMIT);
    }

    // Returns WaitServiceProgram's result, which the SIGTERM case uses as true when the program
    // ended within limit.
    int Wait(std::chrono::milliseconds limit, int& status) { return WaitServiceProgram(*this, limit, status); }

    void Stop()
    {
        StopServiceProgram(*this);
        // Deletes the folder held in dir after the program is stopped, so a restart begins with no
        // data left behind.
        std::filesystem::remove_all(dir);
    }

    // Reads the VmRSS line of the program's /proc status file, given in kB. Returns -1 when the
    // file cannot be opened or has no such line, as after the process has gone.
    long RssKib() const
    {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string key;
        long value = -1;
        while (status >> key) {
            if (key == "VmRSS:") {
                status >> value;
                break;
            }
            // Skips the rest of a line whose first word was not VmRSS; a line longer than 256
            // characters would resume mid-line.
            status.ignore(256, '\n');
        }
        return value;
    }
};

// Returns a loopback socket connected to port, or -1. Example: 1500 ms becomes a timeval of 1 s
// and 500000 µs.
int Connect(int port, int timeoutMs = 5000)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Both time-outs are set so that a send or recv on a stalled server returns an error instead
    // of blocking the test forever.
    timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    // TCP_NODELAY makes one-byte writes, as the slow clients do, leave at once instead of waiting
    // to be merged.
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Loops because send may take only part of the bytes. A return of 0, an error or a send time-out
// yields false.
bool SendAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a connection the server has closed into an error return
        // instead of a SIGPIPE that would end the test.
        ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

// What came back until the server closed, the time-out passed or max bytes.
std::string ReadReply(int fd, std::size_t max = 1 << 20)
{
    // The cap is checked before each recv, so the reply can exceed max by up to 65535 bytes.
    std::string reply;
    char buffer[65536];
    ssize_t n;
    while (reply.size() < max && (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
        reply.append(buffer, std::size_t(n));
    return reply;
}

// Reads one response with a Content-Length body (keep-alive); empty on failure.
std::string ReadOneResponse(int fd)
{
    // The exact, case-sensitive header "Content-Length: " must appear before the blank line. The
    // total is the head plus 4 plus the length; for example, a blank line found at 100 and a
    // length of 20 give 124 bytes. Bytes after that total are dropped.
    std::string reply;
    char buffer[16384];
    for (;;) {
        std::size_t head = reply.find("\r\n\r\n");
        if (head != std::string::npos) {
            std::size_t at = reply.find("Content-Length: ");
            if (at == std::string::npos || at > head)
                return {};
            std::size_t total = head + 4 + std::stoul(reply.substr(at + 16));
            if (reply.size() >= total)
                return reply.substr(0, total);
        }
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // Gives up on EOF, error, receive time-out, or more than 1 MiB gathered without a whole
        // response.
        if (n <= 0 || reply.size() > (1 << 20))
            return {};
        reply.append(buffer, std::size_t(n));
    }
}

std::string StatusOf(const std::string& reply)
{
    // Yields the three status digits, or "none" for an empty or non-HTTP reply; compare on a
    // shorter string simply fails to match.
    return reply.compare(0, 9, "HTTP/1.1 ") == 0 || reply.compare(0, 9, "HTTP/1.0 ") == 0 ? reply.substr(9, 3) : "none";
}

int CountOf(const std::string& text, const std::string& part)
{
    int n = 0;
    // Searching again from at + 1 counts overlapping matches.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Kelvix's first quote request for the seed: 64 symbols.
std::string QuoteTarget()
{
    // The 64 codes become 64 symbols; Probe expects exactly 64 body lines back.
    static const char* codes[] = {
        "AED", "AFN", "ALL", "AMD", "ANG", "AOA", "ARS", "AUD", "AWG", "AZN", "BAM", "BBD", "BDT", "BGN", "BHD", "BIF",
        "BMD", "BND", "BOB", "BRL", "BSD", "BTC", "BTN", "BWP", "BYN", "BZD", "CAD", "CDF", "CHF", "CLF", "CLP", "CNH",
        "CNY", "COP", "CRC", "CUC", "CUP", "CVE", "CZK", "DJF", "DKK", "DOP", "DZD", "EGP", "ERN", "ETB", "EUR", "FJD",
        "FKP", "GBP", "GEL", "GGP", "GHS", "GIP", "GMD", "GNF", "GTQ", "GYD", "HKD", "HNL", "HRK", "HTG", "HUF", "IDR"};
    std::string target = "/d/quotes.csv?s=";
    for (const char* code : codes)
        target += std::string("USD") + code + "=X,";
    // Turns the trailing comma into the separator before the remaining parameters, so the target
    // ends "USDIDR=X&f=sl1d1t1ba&e=.csv".
    target.back() = '&';
    return target + "f=sl1d1t1ba&e=.csv";
}

std::string Get(const std::string& target, const std::string& extra = "")
{
    // extra must end each header line with CRLF; the final CRLF closes the head.
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: Kelvix\r\n" + extra + "\r\n";
}

// A normal client: one quote request on a new connection. Nonzero when
// answered 200 with 64 lines; seconds is the time it took.
int Probe(int port, double& seconds, int timeoutMs = 5000)
{
    // The time counts connect, send and read together.
    auto start = Clock::now();
    int fd = Connect(port, timeoutMs);
    std::string reply;
    // Connection: close lets ReadReply end when the server closes, not at the time-out.
    if (fd >= 0 && SendAll(fd, Get(QuoteTarget(), "Connection: close\r\n")))
        reply = ReadReply(fd);
    if (fd >= 0)
        ::close(fd);
    seconds = Seconds(Clock::now() - start);
    std::size_t head = reply.find("\r\n\r\n");
    // Short-circuit evaluation keeps substr from running when no blank line was found.
    return StatusOf(reply) == "200" && head != std::string::npos && CountOf(reply.substr(head + 4), "\r\n") == 64;
}

std::string Compressed(bool brotli, std::size_t zeros)
{
    std::string plain(zeros, '\0');
    // Output room is 1% of the input plus 4096; for 32 MiB of zeros that is 339,640 bytes.
    std::string out(plain.size() / 100 + 4096, '\0');
    if (brotli) {
        std::size_t size = out.size();
        // Brotli quality 5 with a 2^22-byte window, in one call; size is updated to the bytes
        // written.
        BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, plain.size(), reinterpret_cast<const uint8_t*>(plain.data()),
                              &size, reinterpret_cast<uint8_t*>(out.data()));
        out.resize(size);
        return out;
    }
    z_stream z{};
    // Level 9 and memLevel 9; adding 16 to the 15 window bits selects the gzip header and trailer.
    deflateInit2(&z, 9, Z_DEFLATED, 16 + 15, 9, Z_DEFAULT_STRATEGY);  // gzip wrapper
    z.next_in = reinterpret_cast<Bytef*>(plain.data());
    z.avail_in = uInt(plain.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    // One Z_FINISH call compresses the whole input, since the output buffer has room for it all.
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

struct Outcome {
    // True when the case passed; what is the line printed for it.
    bool held = false;
    std::string what;
};

// Sends head, then more bytes (chunk after chunk) until the server stops
// taking them or ATTACK_BYTES are sent; the server must answer one of the
// statuses and close the connection before that. (What counts as sent
// includes the few MiB that the loopback socket buffers hold.)
Outcome Flood(int port, const std::string& head, const std::function<std::string(std::size_t)>& chunk,
              std::initializer_list<const char*> statuses)
{
    // A 3 s time-out also bounds each send, so a server that stops reading ends the loop within 3
    // s.
    int fd = Connect(port, 3000);
    std::size_t sent = 0;
    bool stopped = fd < 0 || !SendAll(fd, head);
    auto end = Clock::now() + 10s;
    // Stops at a failed send, the byte cap, or 10 s, whichever comes first.
    while (!stopped && sent < ATTACK_BYTES && Clock::now() < end) {
        std::string bytes = chunk(sent);
        if (!SendAll(fd, bytes))
            break;
        sent += bytes.size();
    }
    // Reads at most about 4 KiB; only the status line matters.
    std::string reply = fd >= 0 ? ReadReply(fd, 4096) : "";
    if (fd >= 0)
        ::close(fd);
    std::string status = StatusOf(reply);
    bool answered = false;
    for (const char* s : statuses)
        answered |= status == s;
    // Example: if the server takes all 32 MiB, the case fails even with a correct status.
    return {answered && head.size() + sent < ATTACK_BYTES,
            "status " + status + " after " + std::to_string((head.size() + sent) / 1024) + " KiB sent"};
}

// Sends a whole request and reads until the server closes the connection.
std::string Exchange(int port, const std::string& request)
{
    int fd = Connect(port);
    if (fd < 0)
        return {};
    std::string reply = SendAll(fd, request) ? ReadReply(fd) : "";
    ::close(fd);
    return reply;
}

Outcome Refused(int port, const std::string& request, std::initializer_list<const char*> statuses)
{
    // Exactly one "HTTP/1." in the whole reply is required, so a second response would fail the
    // case.
    std::string reply = Exchange(port, request);
    std::string status = StatusOf(reply);
    bool ok = false;
    for (const char* s : statuses)
        ok |= status == s;
    return {ok && CountOf(reply, "HTTP/1.") == 1,
            "status " + status + ", " + std::to_string(CountOf(reply, "HTTP/1.")) + " response(s), " +
                std::to_string(reply.size()) + " bytes"};
}

// A compressed body that would expand to 32 MiB if it were decoded.
Outcome EncodedBody(int port, const std::string& path, const std::string& encoding, const std::string& body)
{
    // The body is sent whole with its Content-Length; either 400 or 413 counts.
    return Refused(port,
                   "POST " + path + " HTTP/1.1\r\nHost: x\r\nContent-Encoding: " + encoding +
                       "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body,
                   {"400", "413"});
}

// Probes every half second for about the given time while attackers run;
// holds when every probe was answered within a second.
Outcome ProbeDuring(int port, Clock::duration during)
{
    // Each probe has a 3 s time-out, but only probes answered in under a second and with 64 lines
    // let the case hold.
    double worst = 0;
    int failed = 0, probes = 0;
    // The deadline is checked before each probe, and each probe is followed by a 500 ms pause.
    for (auto end = Clock::now() + during; Clock::now() < end; std::this_thread::sleep_for(500ms)) {
        double seconds;
        if (!Probe(port, seconds, 3000))
            ++failed;
        worst = std::max(worst, seconds);
        ++probes;
    }
    char text[96];
    std::snprintf(text, sizeof text, "%d probes, %d failed, slowest %.3f s", probes, failed, worst);
    return {failed == 0 && worst < 1.0, text};
}

Outcome SlowKeepAliveClients(int port)
{
    // The threads share done and port by reference; done is checked between bytes, so they stop
    // sending within about 150 ms of it being set.
    std::atomic<bool> done{false};
    std::vector<std::thread> clients;
    for (int c = 0; c < 8; ++c) {
        clients.emplace_back([&] {
            int fd = Connect(port, 15000);
            const std::string request = Get("/currency?u");
            // Each loop sends one whole request byte by byte, then needs one full response before
            // starting the next.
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
    // Gives the clients time to connect before probing starts.
    std::this_thread::sleep_for(300ms);
    Outcome outcome = ProbeDuring(port, 8s);
    done = true;
    // A thread waiting in ReadOneResponse returns at the latest after its 15 s receive time-out.
    for (std::thread& t : clients)
        t.join();
    return outcome;
}

Outcome IdleConnections(int port, int count)
{
    std::vector<int> idle;
    // Failed connects are skipped, so the number reported is the number actually open.
    for (int i = 0; i < count; ++i) {
        int fd = Connect(port, 2000);
        if (fd >= 0)
            idle.push_back(fd);
    }
    Outcome outcome = ProbeDuring(port, 2s);
    for (int fd : idle)
        ::close(fd);
    outcome.what = std::to_string(idle.size()) + " open; " + outcome.what;
    // Here held is replaced by the probe after closing, so probes that failed during the flood do
    // not decide the case.
    if (count > FILE_LIMIT) {  // past the descriptor limit: accept fails; once they close it must serve
        double seconds = 0;
        // Gives the server a moment to see the closes before the probe.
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
    // 200 requests of 65 bytes, about 13 KB per client, sent without ever reading, so replies back
    // up in socket buffers.
    for (int i = 0; i < 200; ++i)
        many += Get("/currency?u");
    for (int c = 0; c < 10; ++c) {
        int fd = Connect(port, 1000);
        if (fd < 0)
            continue;
        // The result is ignored; a send the server no longer takes gives up after the 1 s
        // time-out.
        SendAll(fd, many);
        stuck.push_back(fd);
    }
    Outcome outcome = ProbeDuring(port, 2s);
    for (int fd : stuck)
        ::close(fd);
    return outcome;
}

Outcome Pipelined(int port)
{
    // All three requests go out in one write; only the last asks to close, so ReadReply ends after
    // the third answer.
    std::string reply =
        Exchange(port, Get("/currency?u") + Get(QuoteTarget()) + Get("/currency?u", "Connection: close\r\n"));
    int answers = CountOf(reply, "HTTP/1.1 200");
    return {answers == 3, std::to_string(answers) + " of 3 answered"};
}

Outcome Ranges(int port)
{
    // Each "0-" names the whole resource, giving 2,001 overlapping ranges.
    std::string ranges = "Range: bytes=0-";
    for (int i = 0; i < 2000; ++i)
        ranges += ",0-";
    std::string whole = Exchange(port, Get(QuoteTarget(), "Connection: close\r\n"));
    std::string ranged = Exchange(port, Get(QuoteTarget(), ranges + "\r\nConnection: close\r\n"));
    std::size_t body = whole.size() - whole.find("\r\n\r\n");
    // std::min makes a reply with no blank line count as a 0-byte body.
    std::size_t rangedBody = ranged.size() - std::min(ranged.size(), ranged.find("\r\n\r\n"));
    // Holds only when the ranged request gets 200 with the same body length as the plain one, that
    // is, with the Range header ignored.
    return {StatusOf(ranged) == "200" && rangedBody == body,
            "status " + StatusOf(ranged) + ", body " + std::to_string(rangedBody) + " bytes (whole " +
                std::to_string(body) + ")"};
}

Outcome NotCompressed(int port)
{
    std::string reply =
        Exchange(port, Get(QuoteTarget(), "Accept-Encoding: br, gzip, deflate\r\nConnection: close\r\n"));
    // Plain means there is no Content-Encoding header and the first symbol appears quoted in the
    // body.
    bool plain =
        reply.find("Content-Encoding") == std::string::npos && reply.find("\"USDAED=X\",") != std::string::npos;
    return {StatusOf(reply) == "200" && plain, plain ? "plain text" : "compressed"};
}

Outcome SigtermDuringKeepAlive(Service& service)
{
    std::atomic<bool> done{false};
    std::thread client([&] {
        // The 1 s time-outs keep the client from blocking long once the program stops answering.
        int fd = Connect(service.port, 1000);
        // A polite client: a request every 300 ms, well within the keep-alive time.
        while (fd >= 0 && !done && SendAll(fd, Get("/currency?u")) && !ReadOneResponse(fd).empty())
            std::this_thread::sleep_for(300ms);
        if (fd >= 0)
            ::close(fd);
    });
    // Lets the client finish at least one exchange before the signal.
    std::this_thread::sleep_for(300ms);
    auto start = Clock::now();
    ::kill(service.pid, SIGTERM);
    int status = 0;
    // Waits at most 5 s; the case holds only for exit code 0 within 2 s.
    bool ended = service.Wait(5s, status);
    double seconds = Seconds(Clock::now() - start);
    done = true;
    client.join();
    // Marks the process as already reaped.
    if (ended)
        service.pid = -1;
    char text[80];
    // When the program did not end, the format uses only seconds and the exit argument is ignored.
    std::snprintf(text, sizeof text, ended ? "ended in %.3f s, exit %d" : "still running after %.0f s", seconds,
                  WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return {ended && seconds < 2.0 && WIFEXITED(status) && WEXITSTATUS(status) == 0, text};
}

struct Attack {
    // Printed by the test and used as its scoped trace.
    const char* name;
    std::function<Outcome(Service&)> run;
    // When set, the test skips the probe and memory check after the case and does not restart the
    // program.
    bool stopsService = false;
};

std::string Repeat(char c, std::size_t n)
{
    return std::string(n, c);
}

const std::vector<Attack>& Attacks()
{
    // Built once on the first call; each is 32 MiB of zeros compressed.
    static const std::string gzipBomb = Compressed(false, 32 << 20), brBomb = Compressed(true, 32 << 20);
    static const std::vector<Attack> attacks = {
        {"request line without LF",
         [](Service& s) {
             // The head "GET /" is followed by 64 KiB runs of 'a' that never contain an LF.
             return Flood(s.port, "GET /", [](std::size_t) { return Repeat('a', 65536); }, {"414", "431", "400"});
         }},
        {"19,000 headers of 8 KB",
         [](Service& s) {
             return Flood(
                 s.port, "GET /currency?u HTTP/1.1\r\nHost: x\r\n",
                 [](std::size_t sent) { return "X-" + std::to_string(sent) + ": " + Repeat('h', 8000) + "\r\n"; },
                 {"431", "413", "400"});
         }},
        {"101 short headers",
         [](Service& s) {
             std::string headers;
             // With Host and User-Agent, the request has 103 header lines.
             for (int i = 0; i < 101; ++i)
                 headers += "X-" + std::to_string(i) + ": 1\r\n";
             return Refused(s.port, Get(QuoteTarget(), headers), {"431"});
         }},
        {"18 KB of headers in three lines",
         [](Service& s) {
             // Together with the next case, this brackets the header limit: about 18 KB must get
             // 431, while about 14 KB must get 200.
             std::string h = Repeat('h', 6000);
             return Refused(s.port, Get(QuoteTarget(), "A: " + h + "\r\nB: " + h + "\r\nC: " + h + "\r\n"), {"431"});
         }},
        {"15 KB of headers is still served",
         [](Service& s) {
             std::string h = Repeat('h', 7000);
             std::string reply =
                 Exchange(s.port, Get(QuoteTarget(), "A: " + h + "\r\nB: " + h + "\r\nConnection: close\r\n"));
             return Outcome{StatusOf(reply) == "200", "status " + StatusOf(reply)};
         }},
        {"chunked POST of 200 MB",
         [](Service& s) {
             return Flood(s.port, "POST /d/quotes.csv HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n",
                          [](std::size_t) { return "10000\r\n" + Repeat('b', 65536) + "\r\n"; }, {"400", "413", "405"});
         }},
        {"POST without a length to an unknown path",
         [](Service& s) {
             // No Content-Length or Transfer-Encoding; the bytes after the head are sent anyway.
             return Flood(s.port, "POST /nowhere HTTP/1.1\r\nHost: x\r\n\r\n",
                          [](std::size_t) { return Repeat('b', 65536); }, {"400", "413", "405"});
         }},
        {"gzip body of 32 MiB zeros", [](Service& s) { return EncodedBody(s.port, "/nowhere", "gzip", gzipBomb); }},
        {"br body of 32 MiB zeros", [](Service& s) { return EncodedBody(s.port, "/d/quotes.csv", "br", brBomb); }},
        {"GET whose body is a second request",
         [](Service& s) {
             // The Content-Length covers a whole second request; Refused's single-response rule
             // fails the case if that request is answered separately.
             std::string inner = Get("/d/quotes.csv?s=USDEUR=X");
             return Refused(s.port,
                            Get("/currency?u", "Content-Length: " + std::to_string(inner.size()) + "\r\n") + inner,
                            {"400", "413"});
         }},
        {"Range of 2,001 overlapping parts", [](Service& s) { return Ranges(s.port); }},
        {"compression asked for", [](Service& s) { return NotCompressed(s.port); }},
        {"three pipelined requests", [](Service& s) { return Pipelined(s.port); }},
        {"10 clients that never read", [](Service& s) { return NeverReadingClients(s.port); }},
        {"8 slow keep-alive clients", [](Service& s) { return SlowKeepAliveClients(s.port); }},
        {"300 idle connections", [](Service& s) { return IdleConnections(s.port, 300); }},
        {"connections past the descriptor limit", [](Service& s) { return IdleConnections(s.port, FILE_LIMIT + 100); }},
        {"SIGTERM while a keep-alive client sends", SigtermDuringKeepAlive, true},
    };
    return attacks;
}

TEST(ServiceAttacks, EachIsRefusedOrServedAndTheServiceStaysUpWithinMemory)
{
    Service service;
    ASSERT_TRUE(service.Start());
    double seconds;
    // The first probe must pass before the baseline RSS is taken.
    ASSERT_TRUE(Probe(service.port, seconds));
    const long baseKib = service.RssKib();
    std::printf("attack: start: RSS %ld KiB\n", baseKib);
    for (const Attack& attack : Attacks()) {
        SCOPED_TRACE(attack.name);
        auto start = Clock::now();
        Outcome outcome = attack.run(service);
        double took = Seconds(Clock::now() - start);
        EXPECT_TRUE(outcome.held) << outcome.what;
        if (attack.stopsService) {
            std::printf("attack: %s: %s\n", attack.name, outcome.what.c_str());
            continue;
        }
        // Each case that leaves the program running must still answer a normal quote request
        // afterwards.
        bool up = Probe(service.port, seconds);
        long rss = service.RssKib();
        std::printf("attack: %s: %s; then %s in %.3f s, RSS %ld KiB (%.1f s)\n", attack.name, outcome.what.c_str(),
                    up ? "answered" : "NO ANSWER", seconds, rss, took);
        std::fflush(stdout);
        EXPECT_TRUE(up);
        // A reading of -1 after the process has gone still passes this check; the restart below
        // covers that case.
        EXPECT_LT(rss - baseKib, RSS_GROWTH_BOUND_KIB);
        // Restarting gives later cases a fresh program, so one failure does not make every later
        // case fail.
        if (!up || rss < 0) {  // the program ended or hangs: start it again for the next cases
            service.Stop();
            ASSERT_TRUE(service.Start());
        }
    }
    service.Stop();
}

}  // namespace
