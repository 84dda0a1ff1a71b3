// The service's settings: its command line, then its configuration file
// under it, merged field by field (an option given on the command line wins
// for what it names and nothing else), with the providers' keys read from
// their files, the environment or systemd's credentials.
#pragma once

#include <string>
#include <vector>

#include "service/providers/provider_schedule.h"
#include "service/service_config.h"
#include "service/service_log.h"

namespace kelvix::service {

struct ServiceOptions {
    std::string host = "127.0.0.1";
    int port = 8573;
    std::string dataDir;
    std::string feedUrl;      // --feed-url; empty when not given
    long refreshSeconds = 0;  // --refresh-interval; 0 when not given
    bool offline = false;
    LogFormat logFormat = LOG_TEXT;
    std::string seed, names, quoteDate, quoteTime;
    std::string config;
    std::string importHistory;  // --import-history: import this file into the history, then exit
    bool checkConfig = false;   // --check-config: read the configuration and keys, say whether good, exit
    // Which settings the command line gave: those override the configuration file.
    bool listenGiven = false, dataDirGiven = false;
    // From the configuration file: the providers (keys read), the client limits.
    std::vector<ProviderSettings> providers;
    int connectionsPerAddress = DEFAULT_CONNECTIONS_PER_ADDRESS;
    std::vector<std::string> frontAddresses;
};

// What the command line asks for.
enum CommandLine { RUN_SERVICE, SHOW_HELP, SHOW_VERSION, BAD_COMMAND_LINE };

// Reads the command line into o; for BAD_COMMAND_LINE, error says why in one line.
CommandLine ParseArguments(int argc, char** argv, ServiceOptions& o, std::string& error);
// The log format the command line asks for, read before anything else so
// that even a message about the command line itself takes that form.
LogFormat LogFormatOfArguments(int argc, char** argv);
// --help's text: every option with what it does and its default.
std::string HelpText();

// Reads the configuration file, if o names one, under the command line's
// settings, and sets up the providers with their keys. Nonzero when all of it
// is good; else error says why in one line, naming the file and the key (and
// for a syntax error the line and column), never holding a key. Called again
// on a reload with the command line's options.
int ApplyConfiguration(ServiceOptions& o, std::string& error);

}  // namespace kelvix::service
