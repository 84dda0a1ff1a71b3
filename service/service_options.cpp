// The command line and the configuration file, read into the options the
// service starts with (and reads again on SIGHUP).
#include "service/service_options.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "service/rates/data_folder.h"
#include "service/rates/rate_set.h"

namespace kelvix::service {
namespace {

const char USAGE[] =
    "usage: kelvix-rate-service [--config FILE] [--listen HOST:PORT] [--data-dir DIR] [--feed-url URL]\n"
    "         [--refresh-interval SECONDS] [--offline] [--log-format text|json]\n"
    "         [--seed FILE [--names FILE] [--quote-date M/D/YYYY] [--quote-time h:mmam]]\n"
    "       kelvix-rate-service [--config FILE] [--data-dir DIR] --import-history FILE\n"
    "         (imports a euro reference rates history file into the data directory's rate history, then exits)\n";

bool ParseListen(const std::string& text, ServiceOptions& o)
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

}  // namespace

int Usage(const char* why)
{
    std::fprintf(stderr, "kelvix-rate-service: %s\n%s", why, USAGE);
    return 2;
}

int ParseArguments(int argc, char** argv, ServiceOptions& o)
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
        } else if (arg == "--import-history") {
            if (!value(o.importHistory) || o.importHistory.empty())
                return Usage("--import-history needs a file");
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

int ApplyConfiguration(ServiceOptions& o, std::string& error)
{
    ServiceConfig config;
    if (!o.config.empty()) {
        std::string text;
        if (!ReadSmallFile(o.config, MAX_CONFIG_BYTES, text)) {
            error = "cannot read " + o.config;
            return 0;
        }
        if (!ParseServiceConfig(text, config, error)) {
            error = o.config + ": " + error;
            return 0;
        }
        if (!o.listenGiven && !config.listen.empty() && !ParseListen(config.listen, o)) {
            error = o.config + ": listen needs HOST:PORT";
            return 0;
        }
        if (!o.dataDirGiven && !config.dataDir.empty())
            o.dataDir = config.dataDir;
        o.offline = o.offline || config.offline;
        o.connectionsPerAddress = config.connectionsPerAddress;
        o.frontAddresses = config.frontAddresses;
    }
    if (o.dataDir.empty())
        o.dataDir = DefaultDataDir();
    if (!config.hasProviders)
        config.providers.push_back({&DefaultProvider()});
    o.providers.clear();
    if (!o.offline &&
        !ProviderSpecsFromConfig(
            config.providers, [](const char* name) -> const char* { return std::getenv(name); }, o.providers, error))
        return 0;
    // --feed-url and --refresh-interval set the default provider (the euro
    // reference rates feed), adding it if need be.
    if (!o.offline && (o.feedGiven || !config.hasProviders)) {
        auto feed = std::find_if(o.providers.begin(), o.providers.end(),
                                 [](const ProviderSettings& p) { return p.provider == &DefaultProvider(); });
        if (feed == o.providers.end())
            feed = o.providers.insert(o.providers.end(), ProviderSettings{&DefaultProvider()});
        feed->url = o.feedUrl;
        feed->intervalSeconds = o.refreshSeconds;
    }
    return 1;
}

}  // namespace kelvix::service
