// What the attack table is made of: the attacked program (with its resident
// memory), raw clients on loopback, the normal client that measures what an
// attack leaves of the service, and a load of a thousand connections that
// reconnect whenever they are cut. Attackers come from 127.0.0.1, the normal
// client from 127.0.0.2 (both loopback).
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/service/service_program.h"

namespace kelvix::service::test {

using Clock = std::chrono::steady_clock;

inline constexpr char ATTACKER[] = "127.0.0.1";
inline constexpr char NORMAL_CLIENT[] = "127.0.0.2";

double Seconds(Clock::duration d);

struct Outcome {
    bool held = false;
    std::string what;
};

// The folder of the program started under name: its log, and its data
// folder where a row puts it (it is made anew at each start).
std::filesystem::path AttackFolder(const std::string& name);

// The service program on a free loopback port, with its folder (log, data)
// under the test's temporary folder.
struct AttackedProgram : ServiceProgram {
    // Starts the program under test (KELVIX_ATTACK_PROGRAM names another
    // build) with arguments after "--listen 127.0.0.1:0"; name keeps the
    // folders of two programs apart.
    bool Start(const std::string& name, const std::vector<std::string>& arguments, long fileLimit,
               const std::vector<std::string>& environment = {}, bool keepFolder = false);
    int Wait(std::chrono::milliseconds limit, int& status);
    void Stop();  // SIGTERM, and the folder removed
    long RssKib() const;
    std::string Log() const { return ServiceProgramLog(*this); }
    // Waits until the log holds text (at least count times); nonzero when it did in time.
    int WaitForLog(const std::string& text, std::chrono::milliseconds limit, int count = 1) const;
    // Sends signal and waits up to 5 s for the program to end: held when it
    // ended within 2 s with exit code 0.
    Outcome StopWith(int signal);
};

// The 169-currency seed and its names, as arguments.
std::vector<std::string> SeedArguments();

// One row of the attack table: what it does to the shared program (a row
// may start programs of its own), and whether it ends the program.
struct Attack {
    const char* name;
    std::function<Outcome(AttackedProgram&)> run;
    bool stopsService = false;
};

// The rows that run programs of their own: the connection limit, provider
// answers and reloads, a stop during a slow save.
std::vector<Attack> ProgramAttacks();

// A TCP connection from source to the port on 127.0.0.1, with send and
// receive time-outs; -1 when it fails.
int Connect(int port, int timeoutMs = 5000, const char* source = ATTACKER);
bool SendAll(int fd, std::string_view bytes);
// What came back until the server closed, the time-out passed or max bytes.
std::string ReadReply(int fd, std::size_t max = 1 << 20);
// Reads one response with a Content-Length body (keep-alive); empty on failure.
std::string ReadOneResponse(int fd);
// Sends a whole request from the attacker and reads until the server closes.
std::string Exchange(int port, const std::string& request);
std::string StatusOf(const std::string& reply);
int CountOf(const std::string& text, const std::string& part);

// Kelvix's first quote request for the seed: 64 symbols.
std::string QuoteTarget();
std::string Get(const std::string& target, const std::string& extra = "");

// The normal client: one quote request on a new connection from 127.0.0.2.
// Nonzero when answered 200 with 64 lines; seconds is the time it took.
int Probe(int port, double& seconds, int timeoutMs = 5000);

// What the normal client got while an attack ran: a probe every interval.
struct ProbeRecord {
    int probes = 0, failed = 0, withinOneSecond = 0;
    double worst = 0;
    double Share() const { return probes ? double(withinOneSecond) / probes : 0; }
    std::string Describe() const;
};
ProbeRecord ProbeDuring(int port, Clock::duration during, Clock::duration interval, int timeoutMs);

// A thousand connections from 127.0.0.1, each sending bytes as a script says
// and opened again as soon as the server cuts it; runs on a thread of its own
// from Start to Stop.
struct MassLoad {
    int connections = 1000;
    // Dripped: each connection sends one byte of `drip` at once and one more
    // every dripInterval. Pipelined: each sends one of `bursts` (in turn) at
    // once, reads the answers, and sends the next when all burstAnswers have come.
    std::string drip;
    std::chrono::milliseconds dripInterval{4000};
    std::vector<std::string> bursts;
    int burstAnswers = 0;

    // Counts, read after Stop.
    long opened = 0, cut = 0, answers = 0;

    void Start(int port);
    void Stop();
    std::string Describe() const;

    struct Runner;
    Runner* runner = nullptr;
    ~MassLoad();
};

// Raises this process's soft descriptor limit to at least wanted (within the
// hard limit); the descriptors now available.
long RaiseOwnFileLimit(long wanted);

}  // namespace kelvix::service::test
