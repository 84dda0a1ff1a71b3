// Raw loopback clients, the normal client's probes and the mass load of the
// attack table. The mass load runs all its connections from one thread with
// epoll: non-blocking sockets, each with its script, reopened when cut.
#include "tests/service/server/attack_support.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

namespace kelvix::service::test {

// Converts a clock span to seconds as a double, for the reports and thresholds such as under 2 s.
double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

std::filesystem::path AttackFolder(const std::string& name)
{
    // The process id in the name keeps test processes running side by side out of each other's
    // folders.
    return std::filesystem::path(::testing::TempDir()) / ("kelvix-attack-" + name + "-" + std::to_string(::getpid()));
}

bool AttackedProgram::Start(const std::string& name, const std::vector<std::string>& arguments, long fileLimit,
                            const std::vector<std::string>& environment, bool keepFolder)
{
    // An empty KELVIX_ATTACK_PROGRAM counts as unset, falling back to the program path fixed at
    // build time.
    const char* program = std::getenv("KELVIX_ATTACK_PROGRAM");
    if (!program || !*program)
        program = KELVIX_SERVICE_PROGRAM;
    std::filesystem::path folder = AttackFolder(name);
    // The listen address comes first, with port 0 so the system picks a free one; the row's own
    // arguments follow.
    std::vector<std::string> all = {"--listen", "127.0.0.1:0"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    // Under AddressSanitizer, freed blocks wait in a quarantine of 256 MB and
    // would count as the program's memory: a smaller one, returned to the
    // system, lets the table measure what the program itself holds. Options
    // a row gives are added to the inherited ones.
    const char* inherited = std::getenv("ASAN_OPTIONS");
    std::string asan = std::string("ASAN_OPTIONS=") + (inherited ? inherited : "");
    std::vector<std::string> variables;
    for (const std::string& variable : environment) {
        // A prefix test; 13 is the length of "ASAN_OPTIONS=". With inherited "detect_leaks=1" and
        // a row's "ASAN_OPTIONS=verify_asan_link_order=0", the variable becomes
        // "ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0" before the quarantine settings
        // are added.
        if (variable.rfind("ASAN_OPTIONS=", 0) == 0)
            asan += ":" + variable.substr(13);
        else
            variables.push_back(variable);
    }
    // The quarantine settings are appended last, after the inherited and the row's options.
    variables.push_back(asan + ":quarantine_size_mb=8:allocator_release_to_os_interval_ms=100");
    return StartServiceProgram(*this, program, folder, all, fileLimit, variables, keepFolder);
}

int AttackedProgram::Wait(std::chrono::milliseconds limit, int& status)
{
    return WaitServiceProgram(*this, limit, status);
}

void AttackedProgram::Stop()
{
    // The program is stopped before its folder in dir is removed.
    StopServiceProgram(*this);
    std::filesystem::remove_all(dir);
}

long AttackedProgram::RssKib() const
{
    // Reads /proc/<pid>/status one token at a time; the token after "VmRSS:" is the resident size
    // in kilobytes, and -1 comes back when the file cannot be read or holds no such line.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    long value = -1;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            break;
        }
        // Skips the rest of the line so that values are not read as keys; a line over 256
        // characters would resume mid-line.
        status.ignore(256, '\n');
    }
    return value;
}

// Polls the log every 20 ms until the text occurs at least count times, returning 1, or 0 once
// limit has passed; a count above one lets a caller wait for the k-th occurrence.
int AttackedProgram::WaitForLog(const std::string& text, std::chrono::milliseconds limit, int count) const
{
    for (auto end = Clock::now() + limit; Clock::now() < end;
         std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
        if (CountOf(Log(), text) >= count)
            return 1;
    }
    return 0;
}

// Held only when the program ends within 2 s with exit status 0; a wait of up to 5 s lets a slow
// stop still be timed and reported.
Outcome AttackedProgram::StopWith(int signal)
{
    auto start = Clock::now();
    ::kill(pid, signal);
    int status = 0;
    bool ended = Wait(std::chrono::seconds(5), status);
    double seconds = Seconds(Clock::now() - start);
    // Marks the ended process as gone by setting pid to -1.
    if (ended)
        pid = -1;
    char text[80];
    std::snprintf(text, sizeof text, ended ? "ended in %.3f s, exit %d" : "still running after %.0f s", seconds,
                  WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return {ended && seconds < 2.0 && WIFEXITED(status) && WEXITSTATUS(status) == 0, text};
}

std::vector<std::string> SeedArguments()
{
    // Paths are built from the source tree, so the seeds are found from any working folder.
    const std::string seeds = std::string(KELVIX_SOURCE_DIR) + "/service/seeds/";
    return {"--seed", seeds + "oxr-latest-2025-06-25.json", "--names", seeds + "oxr-currencies-2016-03.json"};
}

namespace {

sockaddr_in LoopbackAddress(const char* address, int port)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // Port in network byte order; the result of inet_pton is not checked, so invalid text leaves
    // the address as all zeros.
    addr.sin_port = htons(uint16_t(port));
    ::inet_pton(AF_INET, address, &addr.sin_addr);
    return addr;
}

// A socket bound to source (any port), or -1.
int SocketFrom(const char* source, int flags)
{
    // Binding to a chosen loopback source before connecting sets the address the server sees, so
    // the attacker and the normal client count as different clients.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | flags, 0);
    if (fd < 0)
        return -1;
    sockaddr_in from = LoopbackAddress(source, 0);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
        ::close(fd);
        return -1;
    }
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

}  // namespace

int Connect(int port, int timeoutMs, const char* source)
{
    int fd = SocketFrom(source, 0);
    if (fd < 0)
        return -1;
    // Splits the milliseconds into seconds and microseconds: 2500 ms becomes 2 s and 500000 µs.
    timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    sockaddr_in to = LoopbackAddress("127.0.0.1", port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool SendAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE ending the
        // test.
        ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

std::string ReadReply(int fd, std::size_t max)
{
    std::string reply;
    char buffer[65536];
    ssize_t n;
    // Reads until the peer closes, an error or timeout, or max is reached; the result can exceed
    // max by up to one buffer.
    while (reply.size() < max && (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
        reply.append(buffer, std::size_t(n));
    return reply;
}

// Frames one response by its Content-Length, so a kept-alive connection can carry several; empty
// when the head lacks that header, the connection ends first, or over 1 MiB has been read.
std::string ReadOneResponse(int fd)
{
    std::string reply;
    char buffer[16384];
    for (;;) {
        std::size_t head = reply.find("\r\n\r\n");
        if (head != std::string::npos) {
            std::size_t at = reply.find("Content-Length: ");
            if (at == std::string::npos || at > head)
                return {};
            // 16 is the length of "Content-Length: "; with the head ending at 100 and a length of
            // 20, the response is 100 + 4 + 20 = 124 bytes.
            std::size_t total = head + 4 + std::stoul(reply.substr(at + 16));
            if (reply.size() >= total)
                return reply.substr(0, total);
        }
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0 || reply.size() > (1 << 20))
            return {};
        reply.append(buffer, std::size_t(n));
    }
}

std::string Exchange(int port, const std::string& request)
{
    int fd = Connect(port);
    if (fd < 0)
        return {};
    // Reads until the server closes, so the request should ask for Connection: close or the read
    // waits for its timeout.
    std::string reply = SendAll(fd, request) ? ReadReply(fd) : "";
    ::close(fd);
    return reply;
}

std::string StatusOf(const std::string& reply)
{
    // The three characters after "HTTP/1.1 " or "HTTP/1.0 ", or "none" for an empty or other
    // reply.
    return reply.compare(0, 9, "HTTP/1.1 ") == 0 || reply.compare(0, 9, "HTTP/1.0 ") == 0 ? reply.substr(9, 3) : "none";
}

int CountOf(const std::string& text, const std::string& part)
{
    int n = 0;
    // The search resumes one past each match, so overlapping occurrences are all counted.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

std::string QuoteTarget()
{
    // 64 codes, one quote line each, which Probe counts in the body.
    static const char* codes[] = {
        "AED", "AFN", "ALL", "AMD", "ANG", "AOA", "ARS", "AUD", "AWG", "AZN", "BAM", "BBD", "BDT", "BGN", "BHD", "BIF",
        "BMD", "BND", "BOB", "BRL", "BSD", "BTC", "BTN", "BWP", "BYN", "BZD", "CAD", "CDF", "CHF", "CLF", "CLP", "CNH",
        "CNY", "COP", "CRC", "CUC", "CUP", "CVE", "CZK", "DJF", "DKK", "DOP", "DZD", "EGP", "ERN", "ETB", "EUR", "FJD",
        "FKP", "GBP", "GEL", "GGP", "GHS", "GIP", "GMD", "GNF", "GTQ", "GYD", "HKD", "HNL", "HRK", "HTG", "HUF", "IDR"};
    std::string target = "/d/quotes.csv?s=";
    for (const char* code : codes)
        target += std::string("USD") + code + "=X,";
    // The trailing comma after the last pair becomes the '&' before the format parameters.
    target.back() = '&';
    return target + "f=sl1d1t1ba&e=.csv";
}

std::string Get(const std::string& target, const std::string& extra)
{
    // extra must end each of its headers with CRLF; the final CRLF ends the head.
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: Kelvix\r\n" + extra + "\r\n";
}

// Counts as answered only for status 200 with exactly 64 line ends in the body, one per pair in
// QuoteTarget; seconds spans connect to close.
int Probe(int port, double& seconds, int timeoutMs)
{
    auto start = Clock::now();
    int fd = Connect(port, timeoutMs, NORMAL_CLIENT);
    std::string reply;
    if (fd >= 0 && SendAll(fd, Get(QuoteTarget(), "Connection: close\r\n")))
        reply = ReadReply(fd);
    if (fd >= 0)
        ::close(fd);
    seconds = Seconds(Clock::now() - start);
    std::size_t head = reply.find("\r\n\r\n");
    return StatusOf(reply) == "200" && head != std::string::npos && CountOf(reply.substr(head + 4), "\r\n") == 64;
}

std::string ProbeRecord::Describe() const
{
    char text[160];
    std::snprintf(text, sizeof text, "%d probes, %d failed, %d within 1 s (%.1f%%), slowest %.3f s", probes, failed,
                  withinOneSecond, 100.0 * Share(), worst);
    return text;
}

ProbeRecord ProbeDuring(int port, Clock::duration during, Clock::duration interval, int timeoutMs)
{
    ProbeRecord record;
    // Probes until during has passed, sleeping interval between them; a probe begun just before
    // the end can run past it.
    for (auto end = Clock::now() + during; Clock::now() < end; std::this_thread::sleep_for(interval)) {
        double seconds;
        bool answered = Probe(port, seconds, timeoutMs);
        ++record.probes;
        record.failed += !answered;
        record.withinOneSecond += answered && seconds < 1.0;
        // worst includes failed probes, whose time ends at their timeout or error.
        record.worst = std::max(record.worst, seconds);
    }
    return record;
}

long RaiseOwnFileLimit(long wanted)
{
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    // Raises the soft limit toward wanted, capped at the hard limit, and never lowers it.
    if (files.rlim_cur < rlim_t(wanted)) {
        files.rlim_cur = std::min<rlim_t>(rlim_t(wanted), files.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    return long(files.rlim_cur);
}

// The mass load's connections and their scripts, driven by one epoll loop.
struct MassLoad::Runner {
    // One connection's progress through either the drip script or the burst scripts.
    struct Link {
        int fd = -1;
        // Used only when there are no bursts, in drip mode.
        bool writable = false;  // connected, with nothing left to send
        // Bytes of load.drip already sent, and the earliest time the next may go.
        std::size_t dripped = 0;
        Clock::time_point nextDrip;
        // Index of the burst in load.bursts and how many of its bytes are sent.
        std::size_t burst = 0, sent = 0;
        // Answers still expected before the next burst is started.
        int awaiting = 0;
        // Keeps the last 8 bytes: the 9-byte "HTTP/1.1 " split across two reads is completed and
        // counted once, while a complete marker cannot lie inside 8 bytes to be counted twice.
        std::string carry;  // the last bytes read, to count answers across reads
    };

    MassLoad& load;
    int port;
    int poll = -1;
    std::vector<Link> links;
    // Set by Stop from the test's thread and read by Run's loop, hence atomic.
    std::atomic<bool> stopping{false};
    std::thread thread;
    // A round-robin counter shared by all links: with 3 bursts, successive assignments get 0, 1,
    // 2, 0 and so on.
    std::size_t nextBurst = 0;

    Runner(MassLoad& l, int p) : load(l), port(p), links(std::size_t(l.connections)) { }

    void Watch(std::size_t i, bool out)
    {
        epoll_event event{};
        event.events = EPOLLIN | EPOLLRDHUP | (out ? unsigned(EPOLLOUT) : 0u);
        // The link's index travels in the event, which is how Run finds its Link.
        event.data.u64 = i;
        ::epoll_ctl(poll, EPOLL_CTL_MOD, links[i].fd, &event);
    }

    // Resets the link and starts a non-blocking connect from ATTACKER; EINPROGRESS is the normal
    // case, with completion reported as EPOLLOUT. On failure fd stays -1 and Run tries again on
    // its next pass.
    void Open(std::size_t i)
    {
        Link& link = links[i];
        link = Link{};
        link.fd = SocketFrom(ATTACKER, SOCK_NONBLOCK);
        if (link.fd < 0)
            return;
        sockaddr_in to = LoopbackAddress("127.0.0.1", port);
        if (::connect(link.fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS) {
            ::close(link.fd);
            link.fd = -1;
            return;
        }
        ++load.opened;
        link.nextDrip = Clock::now();
        if (!load.bursts.empty()) {
            link.burst = nextBurst++ % load.bursts.size();
            link.awaiting = load.burstAnswers;
        }
        epoll_event event{};
        event.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP;
        event.data.u64 = i;
        ::epoll_ctl(poll, EPOLL_CTL_ADD, link.fd, &event);
    }

    void Cut(std::size_t i)
    {
        if (links[i].fd >= 0)
            ::close(links[i].fd);
        links[i].fd = -1;
        ++load.cut;
        // cut counts every close, including failed drip sends, and each is followed by a new
        // connect.
        Open(i);  // reconnect at once, as a determined client does
    }

    // Sends what is left of the current burst; false when the connection failed.
    bool SendBurst(std::size_t i)
    {
        Link& link = links[i];
        const std::string& burst = load.bursts[link.burst];
        while (link.sent < burst.size()) {
            ssize_t n = ::send(link.fd, burst.data() + link.sent, burst.size() - link.sent, MSG_NOSIGNAL);
            // A full send buffer leaves the link watched for EPOLLOUT, resuming at sent on the
            // next event.
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return true;
            if (n <= 0)
                return false;
            link.sent += std::size_t(n);
        }
        // Once the burst is out, writability is no longer watched, so epoll does not report it on
        // every wait while answers come.
        Watch(i, false);
        return true;
    }

    // Reads what came; false when the server closed or cut the connection.
    bool Read(std::size_t i)
    {
        Link& link = links[i];
        char buffer[65536];
        for (;;) {
            ssize_t n = ::recv(link.fd, buffer, sizeof buffer, 0);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return true;
            if (n <= 0)
                return false;
            // In drip mode replies are read and discarded.
            if (load.bursts.empty())
                continue;
            std::string seen = link.carry + std::string(buffer, std::size_t(n));
            int answers = CountOf(seen, "HTTP/1.1 ");
            load.answers += answers;
            link.awaiting -= answers;
            link.carry = seen.substr(seen.size() > 8 ? seen.size() - 8 : 0);
            // The next burst starts only when enough answers arrived and the current burst was
            // fully sent; watching EPOLLOUT again lets SendBurst begin it.
            if (link.awaiting <= 0 && link.sent == load.bursts[link.burst].size()) {
                link.burst = nextBurst++ % load.bursts.size();
                link.sent = 0;
                link.awaiting = load.burstAnswers;
                link.carry.clear();
                Watch(i, true);
            }
        }
    }

    // Sends one byte of the drip on each connected link whose time has come and whose drip is not
    // finished; Run calls this at most every 50 ms, so a shorter dripInterval still gives one byte
    // per pass.
    void Drip(Clock::time_point now)
    {
        for (std::size_t i = 0; i < links.size(); ++i) {
            Link& link = links[i];
            if (link.fd < 0 || !link.writable || now < link.nextDrip || link.dripped >= load.drip.size())
                continue;
            if (::send(link.fd, load.drip.data() + link.dripped, 1, MSG_NOSIGNAL) != 1) {
                Cut(i);
                continue;
            }
            ++link.dripped;
            link.nextDrip = now + load.dripInterval;
        }
    }

    void Run()
    {
        for (std::size_t i = 0; i < links.size(); ++i)
            Open(i);
        epoll_event events[256];
        Clock::time_point nextDrip = Clock::now();
        while (!stopping) {
            // A 20 ms timeout lets the loop see stopping and the drip schedule even when no events
            // come.
            int n = ::epoll_wait(poll, events, 256, 20);
            for (int e = 0; e < n; ++e) {
                std::size_t i = std::size_t(events[e].data.u64);
                Link& link = links[i];
                if (link.fd < 0)
                    continue;
                // Error or hangup cuts the link without reading.
                bool ok = !(events[e].events & (EPOLLERR | EPOLLHUP));
                if (ok && (events[e].events & (EPOLLIN | EPOLLRDHUP)))
                    ok = Read(i);
                if (ok && (events[e].events & EPOLLOUT)) {
                    if (load.bursts.empty()) {
                        link.writable = true;
                        // In drip mode the connection is writable once connected; EPOLLOUT is then
                        // dropped and Drip does the sending.
                        Watch(i, false);
                    } else {
                        ok = SendBurst(i);
                    }
                }
                if (!ok)
                    Cut(i);
            }
            // Retries every link left without a socket by a failed connect.
            for (std::size_t i = 0; i < links.size(); ++i) {
                if (links[i].fd < 0)
                    Open(i);  // a connect that failed outright is tried again
            }
            if (!load.drip.empty() && Clock::now() >= nextDrip) {
                Drip(Clock::now());
                nextDrip = Clock::now() + std::chrono::milliseconds(50);
            }
        }
        for (Link& link : links) {
            if (link.fd >= 0)
                ::close(link.fd);
        }
    }
};

void MassLoad::Start(int port)
{
    runner = new Runner(*this, port);
    // The epoll descriptor must exist before the thread starts, since Run's first step registers
    // each socket in it.
    runner->poll = ::epoll_create1(EPOLL_CLOEXEC);
    runner->thread = std::thread([this] { runner->Run(); });
}

void MassLoad::Stop()
{
    if (!runner)
        return;
    // Run sees the flag within one 20 ms wait and closes its sockets; only after the join is the
    // epoll descriptor closed and the runner freed.
    runner->stopping = true;
    runner->thread.join();
    ::close(runner->poll);
    delete runner;
    runner = nullptr;
}

MassLoad::~MassLoad()
{
    // Joins the thread before the members the runner refers to are destroyed; Stop returns at once
    // when already stopped.
    Stop();
}

std::string MassLoad::Describe() const
{
    // opened counts every successful connect, reconnects included, so it can exceed connections.
    return std::to_string(connections) + " connections from " + ATTACKER + ": " + std::to_string(opened) + " opened, " +
        std::to_string(cut) + " cut" + (bursts.empty() ? "" : ", " + std::to_string(answers) + " answers");
}

}  // namespace kelvix::service::test
