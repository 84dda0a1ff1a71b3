// kelvix-rate-service: serves the currency page and quote CSV that Kelvix
// downloads, from a seed, the saved set or the bundled snapshot, refreshed
// from the providers of its configuration file (by default the euro reference
// rates feed) unless --offline.
#include <curl/curl.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "service/bundled_snapshot.h"
#include "service/feed_refresh.h"
#include "service/provider_schedule.h"
#include "service/http_server.h"
#include "service/rate_checks.h"
#include "service/rate_store.h"
#include "service/seed_json.h"
#include "service/service_config.h"

using namespace kelvix::service;

namespace {

struct Options {
    std::string host = "127.0.0.1";
    int port = 8573;
    std::string dataDir;
    std::string feedUrl = DEFAULT_FEED_URL;
    long refreshSeconds = 4 * 3600;
    bool offline = false;
    LogFormat logFormat = LOG_TEXT;
    std::string seed, names, quoteDate, quoteTime;
    std::string config;
    // Which settings the command line gave: those override the configuration file.
    bool listenGiven = false, dataDirGiven = false, feedGiven = false;
    std::vector<ProviderSettings> providers;
};

const char USAGE[] =
    "usage: kelvix-rate-service [--config FILE] [--listen HOST:PORT] [--data-dir DIR] [--feed-url URL]\n"
    "         [--refresh-interval SECONDS] [--offline] [--log-format text|json]\n"
    "         [--seed FILE [--names FILE] [--quote-date M/D/YYYY] [--quote-time h:mmam]]\n";

int Usage(const char* why)
{
    std::fprintf(stderr, "kelvix-rate-service: %s\n%s", why, USAGE);
    return 2;
}

bool ParseListen(const std::string& text, Options& o)
{
    std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    std::string host = text.substr(0, colon), port = text.substr(colon + 1);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
        return false;
    int value = std::atoi(port.c_str());
    if (value > 65535)
        return false;
    o.host = host;
    o.port = value;
    return true;
}

std::string DefaultDataDir()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/')
        return std::string(state) + "/kelvix-rate-service";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.local/state/kelvix-rate-service";
    return {};
}

// Returns 0 when the arguments are good, else the exit code.
int ParseArguments(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            std::fputs(USAGE, stdout);
            return -1;
        } else if (arg == "--offline") {
            o.offline = true;
        } else if (arg == "--listen") {
            if (!value(v) || !ParseListen(v, o))
                return Usage("--listen needs HOST:PORT");
            o.listenGiven = true;
        } else if (arg == "--data-dir") {
            if (!value(o.dataDir) || o.dataDir.empty())
                return Usage("--data-dir needs a directory");
            o.dataDirGiven = true;
        } else if (arg == "--feed-url") {
            if (!value(o.feedUrl))
                return Usage("--feed-url needs a URL");
            o.feedGiven = true;
        } else if (arg == "--refresh-interval") {
            if (!value(v) || v.empty() || v.size() > 7 || v.find_first_not_of("0123456789") != std::string::npos ||
                std::atol(v.c_str()) < 1)
                return Usage("--refresh-interval needs a number of seconds (1 to 9999999)");
            o.refreshSeconds = std::atol(v.c_str());
            o.feedGiven = true;
        } else if (arg == "--config") {
            if (!value(o.config) || o.config.empty())
                return Usage("--config needs a file");
        } else if (arg == "--log-format") {
            if (!value(v) || (v != "text" && v != "json"))
                return Usage("--log-format needs text or json");
            o.logFormat = v == "json" ? LOG_JSON : LOG_TEXT;
        } else if (arg == "--seed") {
            if (!value(o.seed))
                return Usage("--seed needs a file");
        } else if (arg == "--names") {
            if (!value(o.names))
                return Usage("--names needs a file");
        } else if (arg == "--quote-date") {
            if (!value(o.quoteDate) || !IsQuoteDate(o.quoteDate))
                return Usage("--quote-date needs M/D/YYYY");
        } else if (arg == "--quote-time") {
            if (!value(o.quoteTime) || !IsQuoteTime(o.quoteTime))
                return Usage("--quote-time needs h:mmam or h:mmpm");
        } else {
            return Usage(("unknown argument " + arg.substr(0, 64)).c_str());
        }
    }
    if (o.seed.empty() && (!o.names.empty() || !o.quoteDate.empty() || !o.quoteTime.empty()))
        return Usage("--names, --quote-date and --quote-time go with --seed");
    return 0;
}

// Reads the configuration file, if any, under the command line's settings,
// and sets up the providers. Returns 0 when good, else the exit code.
int ApplyConfiguration(Options& o)
{
    ServiceConfig config;
    if (!o.config.empty()) {
        std::string text, error;
        if (!ReadSmallFile(o.config, MAX_CONFIG_BYTES, text))
            return Usage(("cannot read " + o.config).c_str());
        if (!ParseServiceConfig(text, config, error))
            return Usage((o.config + ": " + error).c_str());
        if (!o.listenGiven && !config.listen.empty() && !ParseListen(config.listen, o))
            return Usage((o.config + ": listen needs HOST:PORT").c_str());
        if (!o.dataDirGiven && !config.dataDir.empty())
            o.dataDir = config.dataDir;
        o.offline = o.offline || config.offline;
    }
    if (o.dataDir.empty())
        o.dataDir = DefaultDataDir();
    if (!config.hasProviders)
        config.providers.push_back({"ecb"});
    std::string error;
    if (!o.offline &&
        !ProviderSpecsFromConfig(
            config.providers, [](const char* name) -> const char* { return std::getenv(name); }, o.providers, error))
        return Usage(error.c_str());
    // --feed-url and --refresh-interval set the euro reference rates feed, adding it if need be.
    if (!o.offline && (o.feedGiven || !config.hasProviders)) {
        auto ecb = std::find_if(o.providers.begin(), o.providers.end(),
                                [](const ProviderSettings& p) { return p.name == "ecb"; });
        if (ecb == o.providers.end())
            ecb = o.providers.insert(o.providers.end(), ProviderSettings{"ecb"});
        ecb->url = o.feedUrl;
        ecb->intervalSeconds = o.refreshSeconds;
    }
    return 0;
}

void Say(const std::string& text)
{
    std::fprintf(stderr, "kelvix-rate-service: %s\n", text.c_str());
}

// Records where the bundled set's quotes came from (a saved set carries its own).
void MarkProvider(RateSet& set, const char* provider)
{
    for (CurrencyQuote& q : set.quotes)
        q.provider = provider;
}

// Passes a starting set through the checks every incoming set passes; the
// notes (skipped codes) and a rejection are logged.
int CheckStartingSet(RateSet& set, const std::set<std::string>& operatorCodes, const char* what)
{
    SetRules rules{std::time(nullptr), &operatorCodes, nullptr};
    std::vector<std::string> notes;
    std::string error;
    int ok = CheckIncomingSet(set, rules, notes, error) && NormaliseRateSet(set);
    for (const std::string& note : notes)
        Say(std::string(what) + ": " + note);
    if (!ok)
        Say(std::string("rejected the ") + what + ": " + (error.empty() ? "no currencies left" : error));
    return ok;
}

// The first rate set: the seed if given, else the saved set, else the bundled one.
// operatorCodes receives the codes of the names list, if any.
int LoadStartingSet(const Options& o, RateSet& set, const char*& source, std::set<std::string>& operatorCodes)
{
    if (!o.seed.empty()) {
        std::string text, names, error;
        if (!ReadSmallFile(o.seed, MAX_RATE_DOCUMENT_BYTES, text)) {
            std::fprintf(stderr, "kelvix-rate-service: cannot read seed %s\n", o.seed.c_str());
            return 0;
        }
        if (!o.names.empty() && !ReadSmallFile(o.names, MAX_RATE_DOCUMENT_BYTES, names)) {
            std::fprintf(stderr, "kelvix-rate-service: cannot read names %s\n", o.names.c_str());
            return 0;
        }
        SeedOptions options;
        options.namesJson = o.names.empty() ? nullptr : &names;
        options.date = o.quoteDate;
        options.time = o.quoteTime;
        if (!ParseSeed(text, options, set, error)) {
            std::fprintf(stderr, "kelvix-rate-service: bad seed %s: %s\n", o.seed.c_str(), error.c_str());
            return 0;
        }
        if (!o.names.empty())
            operatorCodes = NameListCodes(names);
        source = "seed";  // an operator's file: its quotes' provider is not known
        return CheckStartingSet(set, operatorCodes, "seed");
    }
    std::string error;
    if (LoadRateSetFile(o.dataDir, set, error)) {
        // Names other than the bare code came from an operator's names list.
        if (CheckStartingSet(set, CodesWithNames(set), "saved set")) {
            source = "saved set";
            return 1;
        }
    } else if (!error.empty()) {
        Say("ignored the saved set: " + error);
    }
    source = "bundled snapshot";
    int ok = LoadBundledSnapshot(set);
    MarkProvider(set, "bundled");
    return ok;
}

// Takes the data folder for this process: its lock, then the removal of
// temporary files that a crash mid-save left. 0 when another instance has it.
// An instance that is just stopping gets LOCK_GRACE to let go, so that a
// restart does not fail.
int TakeDataFolder(const std::string& dataDir)
{
    constexpr auto LOCK_GRACE = std::chrono::seconds(2);
    auto giveUp = std::chrono::steady_clock::now() + LOCK_GRACE;
    std::string error;
    int lock;  // stays open, and locked, until the process ends
    while ((lock = LockDataFolder(dataDir, error)) == LOCK_HELD && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (lock < 0) {
        Say("cannot start: " + error);
        return 0;
    }
    RemoveStaleSaveFiles(dataDir);
    return 1;
}

// Saves a seed unless the saved set already holds exactly it; 0 when the save failed.
int SaveSeed(const std::string& dataDir, const RateSet& set)
{
    RateSet saved;
    std::string error;
    if (LoadRateSetFile(dataDir, saved, error) && SameRateSets(saved, set)) {
        Say("the seed matches the saved set in " + dataDir + "; not rewritten");
        return 1;
    }
    int ok = SaveRateSetFile(dataDir, set, error);
    Say("seed: " + DescribeSave(dataDir, ok, error));
    return ok;
}

// Everything a started service holds until it stops.
struct RunningService {
    RateStore store;
    std::unique_ptr<ServiceServer> server;
    ProviderRunner refresher;
    bool refreshing = false;  // the providers run (not --offline)
    sigset_t stopSignals;     // blocked in every thread; taken by the waiting one
};

// StartService's result when the service runs.
constexpr int SERVICE_RUNNING = -1;

// Reads the command line and configuration, takes the data folder, loads the
// first set, binds the server, starts the providers and prints the address.
// SERVICE_RUNNING when all of it worked, else the exit code.
int StartService(int argc, char** argv, RunningService& service)
{
    Options o;
    if (int code = ParseArguments(argc, argv, o))
        return code < 0 ? 0 : code;
    if (int code = ApplyConfiguration(o))
        return code;

    if (!o.dataDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(o.dataDir, ec);
        if (ec) {
            std::fprintf(stderr, "kelvix-rate-service: cannot use data directory %s (%s); nothing will be saved\n",
                         o.dataDir.c_str(), ec.message().c_str());
            o.dataDir.clear();
        }
    }
    if (!o.dataDir.empty() && !TakeDataFolder(o.dataDir))
        return 1;

    RateSet set;
    const char* source = "";
    std::set<std::string> operatorCodes;
    if (!LoadStartingSet(o, set, source, operatorCodes))
        return 2;
    std::fprintf(stderr, "kelvix-rate-service: serving %zu currencies from the %s\n", set.quotes.size(), source);
    bool unsaved = !o.seed.empty() && !o.dataDir.empty() && !SaveSeed(o.dataDir, set);
    InstallRates(service.store, MakeSnapshot(std::move(set)));

    // Signals are taken by one thread only; every other thread starts with them blocked.
    sigemptyset(&service.stopSignals);
    sigaddset(&service.stopSignals, SIGINT);
    sigaddset(&service.stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &service.stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    curl_global_init(CURL_GLOBAL_DEFAULT);

    service.server = CreateServiceServer(service.store, ServerLimits{}, stderr);
    SetServerLogFormat(*service.server, o.logFormat);
    SetServerRefreshSchedule(*service.server, o.offline ? 0 : o.refreshSeconds);
    int port = BindServiceServer(*service.server, o.host, o.port);
    if (port < 0) {
        std::fprintf(stderr, "kelvix-rate-service: cannot listen on %s:%d\n", o.host.c_str(), o.port);
        return 1;
    }

    if (!o.offline) {
        ProviderRunner& refresher = service.refresher;
        refresher.store = &service.store;
        refresher.configured = o.providers;
        refresher.dataDir = o.dataDir;
        refresher.log = stderr;
        refresher.update.operatorCodes = std::move(operatorCodes);
        refresher.update.unsaved = unsaved;
        InitProviders(refresher, std::time(nullptr));
        StartProviders(refresher);
        service.refreshing = true;
    }

    std::printf("listening on %s:%d\n", o.host.c_str(), port);
    std::fflush(stdout);
    return SERVICE_RUNNING;
}

// Serves until a stop signal comes or the server ends on its own, then stops
// the providers. The exit code.
int WaitForStop(RunningService& service)
{
    std::atomic<bool> served{false};
    std::thread stopper([&] {
        int signal = 0;
        sigwait(&service.stopSignals, &signal);
        if (served)
            return;  // woken by the serving thread after the server ended on its own
        std::fprintf(stderr, "kelvix-rate-service: stopping on signal %d\n", signal);
        // Ends the serving loop at once (or before it starts); its connections
        // are closed whatever their clients are doing.
        StopServiceServer(*service.server);
    });

    int ok = RunServiceServer(*service.server);
    served = true;
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    if (service.refreshing)
        StopProviders(service.refresher);
    curl_global_cleanup();
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    RunningService service;
    int code = StartService(argc, argv, service);
    return code == SERVICE_RUNNING ? WaitForStop(service) : code;
}
