// kelvix-rate-service: serves the currency page and quote CSV that Kelvix
// downloads, from a seed, the saved set or the bundled snapshot, refreshed
// from the providers of its configuration file (by default the euro reference
// rates feed) unless --offline.
#include <curl/curl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <systemd/sd-daemon.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "service/providers/feed_refresh.h"
#include "service/providers/provider_ages.h"
#include "service/providers/provider_schedule.h"
#include "service/providers/rate_update.h"
#include "service/rates/rate_store.h"
#include "service/server/http_server.h"
#include "service/service_config.h"
#include "service/service_log.h"
#include "service/service_options.h"
#include "service/service_startup.h"
#include "kelvix_version.h"

using namespace kelvix::service;

namespace {

// The form of every line on stderr, as the command line asks.
LogFormat logFormat = LOG_TEXT;

void Say(LogLevel level, const std::string& text)
{
    std::string line = LogLine(logFormat, level, "kelvix-rate-service: ", text, std::time(nullptr));
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void Say(const std::string& text)
{
    Say(LEVEL_INFO, text);
}

// A line on standard output (the address it listens on), in the log's form.
void Print(const std::string& text)
{
    std::string line = logFormat == LOG_JSON ? LogLine(LOG_JSON, LEVEL_INFO, "", text, std::time(nullptr)) : text + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

// Everything a started service holds until it stops.
struct RunningService {
    RateStore store;
    std::shared_ptr<HistoryStore> history;  // null when no history is kept
    std::unique_ptr<ServiceServer> server;
    ProviderRunner refresher;    // set up even when offline: a reload may add providers
    ServiceOptions commandLine;  // as given, read again with the configuration on a reload
    ServiceOptions running;      // what the service runs with
    sigset_t signals;            // blocked in every thread; taken by the signal thread
    // A reload whose providers wait for the running ones to end.
    bool reloadPending = false;
    std::vector<ProviderSettings> pendingProviders;
    // systemd's watchdog: how often it must hear from the service (0: it
    // does not watch), and when it last did.
    std::chrono::microseconds watchdog{0};
    std::chrono::steady_clock::time_point lastKeepAlive;
};

// StartService's result when the service runs.
constexpr int SERVICE_RUNNING = -1;
// How long a stop waits for the providers: a fetch is abandoned at once, but
// a save may wait on a slow disk. The save is atomic, so leaving it loses
// nothing, and the service must end well within its unit's stop time-out.
constexpr auto STOP_GRACE = std::chrono::milliseconds(1500);
// The signal thread's turn: how soon it sees a pending reload's providers end.
constexpr long SIGNAL_TICK_NS = 200 * 1000 * 1000;
// What a reload waits for the old providers in one turn.
constexpr auto RELOAD_WAIT = std::chrono::milliseconds(100);

// The descriptors every connection needs: the soft limit is raised (within
// the hard one) to room for all of them and the service's own files.
void RaiseFileLimit()
{
    constexpr rlim_t WANTED = 4096;
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur >= WANTED)
        return;
    files.rlim_cur = std::min<rlim_t>(WANTED, files.rlim_max);
    if (::setrlimit(RLIMIT_NOFILE, &files) != 0)
        Say(LEVEL_WARN, std::string("cannot raise the open-file limit: ") + std::strerror(errno));
}

// Signals are taken by one thread only: every thread starts with them blocked.
void BlockSignals(sigset_t& signals)
{
    sigemptyset(&signals);
    for (int s : {SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGUSR1, SIGUSR2})
        sigaddset(&signals, s);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGQUIT: return "SIGQUIT";
    case SIGHUP: return "SIGHUP";
    case SIGUSR1: return "SIGUSR1";
    case SIGUSR2: return "SIGUSR2";
    default: return "a signal";
    }
}

// --import-history: the import, which a stop signal ends at once (its one
// transaction rolled back). The exit code.
int ImportHistoryFile(RunningService& service, const ServiceOptions& o, const StartupLog& say)
{
    std::atomic<bool> stop{false}, done{false};
    std::thread signals([&] {
        const timespec tick{0, SIGNAL_TICK_NS / 2};
        while (!done) {
            int signal = sigtimedwait(&service.signals, nullptr, &tick);
            if (signal == SIGINT || signal == SIGTERM || signal == SIGQUIT) {
                Say(std::string("stopping the import on ") + SignalName(signal));
                stop = true;
                return;
            }
            if (signal > 0)
                Say(LEVEL_WARN, std::string("ignored ") + SignalName(signal));
        }
    });
    int code = StartHistory(service.history, o.dataDir, o.importHistory, say, &stop);
    done = true;
    signals.join();
    return code;
}

// Reads the command line and configuration, takes the data folder, loads the
// first set, binds the server, starts the providers and prints the address.
// SERVICE_RUNNING when all of it worked, else the exit code.
int StartService(int argc, char** argv, RunningService& service)
{
    BlockSignals(service.signals);
    logFormat = LogFormatOfArguments(argc, argv);
    ServiceOptions o;
    std::string error;
    switch (ParseArguments(argc, argv, o, error)) {
    case SHOW_HELP: std::fputs(HelpText().c_str(), stdout); return 0;
    case SHOW_VERSION: std::printf("kelvix-rate-service %s\n", KELVIX_VERSION_TEXT); return 0;
    case BAD_COMMAND_LINE: Say(LEVEL_ERROR, error); return 2;
    case RUN_SERVICE: break;
    }
    service.commandLine = o;
    if (!ApplyConfiguration(o, error)) {
        Say(LEVEL_ERROR, error);
        return 2;
    }
    if (o.checkConfig) {
        Say("configuration is good: " + o.config + " (" + std::to_string(o.providers.size()) + " provider(s), " +
            std::to_string(o.frontAddresses.size()) + " front address(es))");
        return 0;
    }
    Say("kelvix-rate-service " KELVIX_VERSION_TEXT " starting" +
        (o.config.empty() ? std::string() : " with " + o.config));

    const StartupLog say = [](LogLevel level, const std::string& text) { Say(level, text); };
    if (!TakeDataFolder(o.dataDir, say))
        return 1;
    if (!o.importHistory.empty())
        return ImportHistoryFile(service, o, say);
    if (int code = StartHistory(service.history, o.dataDir, "", say); code >= 0)
        return code;

    ServiceAges ages;
    if (!LoadServiceAges(o.dataDir, std::time(nullptr), ages, error) && !error.empty())
        Say(LEVEL_WARN, "ages counted from now: " + error);

    RateSet set;
    const char* source = "";
    std::set<std::string> operatorCodes;
    if (!LoadStartingSet(o, set, source, operatorCodes, say))
        return 2;
    Say("serving " + std::to_string(set.quotes.size()) + " currencies from the " + source);
    std::vector<HistoryRow> unrecorded = RecordStartingSet(service.history.get(), set, say);
    bool unsaved = !o.seed.empty() && !o.dataDir.empty() && !SaveSeed(o.dataDir, set, say);
    // The set the last run served (the saved one, or the bundled one again)
    // was first served when the ages say, not at this start; a seed is new.
    bool served = o.seed.empty() && ages.ratesChanged > 0;
    InstallRates(service.store, MakeSnapshot(std::move(set)), served ? ages.ratesChanged : std::time(nullptr));

    RaiseFileLimit();
    curl_global_init(CURL_GLOBAL_DEFAULT);
    ServerLimits limits;
    limits.maxPerAddress = o.connectionsPerAddress;
    limits.frontAddresses = o.frontAddresses;
    service.server = CreateServiceServer(service.store, limits, stderr);
    SetServerLogFormat(*service.server, o.logFormat);
    SetServerProviders(*service.server, &service.refresher.board);
    SetServerHistory(*service.server, service.history.get());
    SetServerApiBase(*service.server, o.apiBase);
    int port = BindServiceServer(*service.server, o.host, o.port, &error);
    if (port < 0) {
        Say(LEVEL_ERROR, "cannot listen on " + o.host + ":" + std::to_string(o.port) + ": " + error);
        return 1;
    }

    ProviderRunner& refresher = service.refresher;
    refresher.store = &service.store;
    refresher.configured = o.providers;
    refresher.dataDir = o.dataDir;
    refresher.log = stderr;
    refresher.logFormat = o.logFormat;
    refresher.update.history = service.history.get();
    refresher.update.unrecorded = std::move(unrecorded);
    refresher.update.operatorCodes = std::move(operatorCodes);
    refresher.update.unsaved = unsaved;
    refresher.update.consensus = BoardOfServedSet(CurrentRates(service.store)->set);
    SetConsensusRules(refresher, o.consensusTolerance);
    if (!o.providers.empty()) {
        InitProviders(refresher, std::time(nullptr));
        RestoreProviderAges(refresher, ages);
    }
    if (!SaveServiceAges(refresher, error))
        Say(LEVEL_WARN, "cannot keep the ages: " + error);
    if (!o.providers.empty())
        StartProviders(refresher);
    service.running = std::move(o);

    std::string address = service.running.host + ":" + std::to_string(port);
    Print("listening on " + address);
    // Ready for systemd (Type=notify): it listens, with its history open.
    sd_notify(0, ("READY=1\nSTATUS=serving on " + address).c_str());
    std::uint64_t usec = 0;
    if (sd_watchdog_enabled(0, &usec) > 0)
        service.watchdog = std::chrono::microseconds(usec);
    return SERVICE_RUNNING;
}

// Starts the providers of a reload once the running ones have ended; a
// provider busy saving the set holds them back, without holding the signals.
void FinishReload(RunningService& service)
{
    if (!service.reloadPending || !StopProviders(service.refresher, RELOAD_WAIT))
        return;
    service.reloadPending = false;
    std::string changes = ReplaceProviders(service.refresher, std::move(service.pendingProviders), std::time(nullptr));
    SetConsensusRules(service.refresher, service.running.consensusTolerance);
    if (!service.refresher.configured.empty())
        StartProviders(service.refresher);
    Say("reload: providers: " + changes);
}

// SIGHUP: reads the configuration file and the providers' keys again. A bad
// configuration (or an unreadable key) is logged and the running one kept;
// a good one replaces the providers (a new key, address or interval is
// fetched at once) and the connection limits. The listening address and the
// data folder stay until the next start.
void Reload(RunningService& service)
{
    if (service.commandLine.config.empty()) {
        Say("reload: no configuration file was given; nothing to read again");
        return;
    }
    ServiceOptions next = service.commandLine;
    std::string error;
    if (!ApplyConfiguration(next, error)) {
        Say(LEVEL_ERROR, "reload: " + error + "; keeping the running configuration");
        return;
    }
    const ServiceOptions& now = service.running;
    if (next.host != now.host || next.port != now.port || next.dataDir != now.dataDir || next.apiBase != now.apiBase)
        Say(LEVEL_WARN, "reload: a new listening address, data folder or API base takes effect at the next start");
    Say("reload: read " + next.config + "; " + std::to_string(next.connectionsPerAddress) +
        " connections per client address, " + std::to_string(next.frontAddresses.size()) + " front address(es)");
    SetServerAddressLimits(*service.server, next.connectionsPerAddress, next.frontAddresses);
    service.pendingProviders = next.providers;
    service.reloadPending = true;
    service.running.connectionsPerAddress = next.connectionsPerAddress;
    service.running.frontAddresses = next.frontAddresses;
    service.running.consensusTolerance = next.consensusTolerance;
    service.running.providers = std::move(next.providers);
    FinishReload(service);
}

// Tells systemd's watchdog the service is alive, twice per its time-out,
// as long as the server's loop has taken a turn within half of it: a stuck
// loop stops the keep-alives, and systemd restarts the instance.
void KeepWatchdog(RunningService& service)
{
    using namespace std::chrono;
    if (service.watchdog.count() == 0)
        return;
    auto now = steady_clock::now();
    auto half = duration_cast<milliseconds>(service.watchdog / 2);
    long long turn = ServiceServerLastTurn(*service.server);
    bool loopAlive = turn > 0 && duration_cast<milliseconds>(now.time_since_epoch()).count() - turn < half.count();
    if (loopAlive && now - service.lastKeepAlive >= half) {
        sd_notify(0, "WATCHDOG=1");
        service.lastKeepAlive = now;
    }
}

// The signal thread: SIGTERM, SIGINT and SIGQUIT stop the service, SIGHUP
// reloads it, SIGUSR1 and SIGUSR2 are logged and ignored; between signals it
// keeps systemd's watchdog. Ends when a stop signal came or the server ended
// on its own (served).
void TakeSignals(RunningService& service, const std::atomic<bool>& served)
{
    const timespec tick{0, SIGNAL_TICK_NS};
    for (;;) {
        int signal = sigtimedwait(&service.signals, nullptr, &tick);
        if (served)
            return;
        KeepWatchdog(service);
        if (signal < 0) {
            FinishReload(service);
            continue;
        }
        if (signal == SIGINT || signal == SIGTERM || signal == SIGQUIT) {
            sd_notify(0, "STOPPING=1");
            Say(std::string("stopping on ") + SignalName(signal));
            // Ends the serving loop at once (or before it starts); its connections
            // are closed whatever their clients are doing.
            StopServiceServer(*service.server);
            return;
        }
        if (signal == SIGHUP) {
            Say("reloading on SIGHUP");
            Reload(service);
        } else {
            Say(LEVEL_WARN, std::string("ignored ") + SignalName(signal));
        }
    }
}

// Serves until a stop signal comes or the server ends on its own, then stops
// the providers. The exit code.
int WaitForStop(RunningService& service)
{
    std::atomic<bool> served{false};
    std::thread signals([&] { TakeSignals(service, served); });
    int ok = RunServiceServer(*service.server);
    served = true;
    signals.join();
    int code = ok ? 0 : 1;
    if (!ok)
        Say(LEVEL_ERROR, "the server stopped: " + ServiceServerError(*service.server));
    if (!StopProviders(service.refresher, STOP_GRACE)) {
        // A provider is still saving to a slow disk: the save is atomic and its
        // temporary file is removed at the next start, so nothing is lost.
        Say(LEVEL_WARN, "stopped without waiting for a provider's save to end; the saved set stays whole");
        std::fflush(stderr);
        std::_Exit(code);
    }
    curl_global_cleanup();
    return code;
}

}  // namespace

int main(int argc, char** argv)
{
    RunningService service;
    int code = StartService(argc, argv, service);
    return code == SERVICE_RUNNING ? WaitForStop(service) : code;
}
