// The service's settings: its command line, then its configuration file
// under it (an option given on the command line wins), with the providers'
// keys read from their files or the environment.
#pragma once

#include <string>
#include <vector>

#include "service/providers/feed_refresh.h"
#include "service/server/http_server.h"
#include "service/providers/provider_schedule.h"
#include "service/service_config.h"

namespace kelvix::service {

struct ServiceOptions {
    std::string host = "127.0.0.1";
    int port = 8573;
    std::string dataDir;
    std::string feedUrl = DEFAULT_FEED_URL;
    long refreshSeconds = 4 * 3600;
    bool offline = false;
    LogFormat logFormat = LOG_TEXT;
    std::string seed, names, quoteDate, quoteTime;
    std::string config;
    std::string importHistory;  // --import-history: import this file into the history, then exit
    // Which settings the command line gave: those override the configuration file.
    bool listenGiven = false, dataDirGiven = false, feedGiven = false;
    // From the configuration file: the providers (keys read), the client limits.
    std::vector<ProviderSettings> providers;
    int connectionsPerAddress = DEFAULT_CONNECTIONS_PER_ADDRESS;
    std::vector<std::string> frontAddresses;
};

// Prints why (and the usage) to stderr; returns the exit code 2.
int Usage(const char* why);
// Reads the command line into o: 0 when it is good, -1 when only the usage
// was asked for (and printed), else the exit code (the usage printed).
int ParseArguments(int argc, char** argv, ServiceOptions& o);
// Reads the configuration file, if o names one, under the command line's
// settings, and sets up the providers with their keys. Nonzero when all of it
// is good; else error says why (never holding a key). Called again on a
// reload with the command line's options.
int ApplyConfiguration(ServiceOptions& o, std::string& error);

}  // namespace kelvix::service
