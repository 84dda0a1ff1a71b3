// The service's configuration file (JSON): listen address, data folder and
// the rate providers with their refresh intervals and where their keys are
// read from. Strict: an unknown key, a wrong type or a bad value is an error.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "service/providers/consensus.h"
#include "service/providers/provider_schedule.h"

namespace kelvix::service {

constexpr std::size_t MAX_CONFIG_BYTES = 64 * 1024;
constexpr std::size_t MAX_KEY_LENGTH = 128;

// A provider as the configuration file lists it: what it overrides and where
// its key is read from.
struct ProviderFileEntry {
    const Provider* provider = nullptr;
    std::string url;            // empty: the provider's own address
    long intervalSeconds = 0;   // 0: the provider's own interval
    std::string keyFile;        // the key is the file's text...
    std::string keyEnv;         // ...or this environment variable's value...
    std::string keyCredential;  // ...or the text of this credential that systemd passed ($CREDENTIALS_DIRECTORY)
    std::string historyUrl;     // empty: the provider's own history file, if it has one
    std::string fullHistoryUrl; // the whole history file to fill the store from; empty: none
};

// What one client address may hold unless named as the front's.
constexpr int DEFAULT_CONNECTIONS_PER_ADDRESS = 64;
constexpr std::size_t MAX_FRONT_ADDRESSES = 16;

struct ServiceConfig {
    std::string listen;   // "HOST:PORT"; empty when not given
    std::string dataDir;  // empty when not given
    bool offline = false;
    int connectionsPerAddress = DEFAULT_CONNECTIONS_PER_ADDRESS;  // 1 to 1000
    std::vector<std::string> frontAddresses;                      // IPv4 or IPv6 addresses exempt from that limit
    std::string apiBase = "EUR";                                  // the API's base currency when a request names none
    double consensusTolerance = DEFAULT_CONSENSUS_TOLERANCE;      // a fraction: 0.001 to 0.5
    bool hasProviders = false;  // false: the default provider (the euro reference rates)
    std::vector<ProviderFileEntry> providers;
};

// Nonzero when json is a valid configuration; else error says why.
int ParseServiceConfig(std::string_view json, ServiceConfig& config, std::string& error);

// The providers to run, keys read from their files, the environment or the
// credentials folder that systemd names in CREDENTIALS_DIRECTORY (getenv
// stands for std::getenv). Nonzero on success; error names the provider and
// the key's source, never the key.
using GetEnv = const char* (*)(const char*);
int ProviderSpecsFromConfig(const std::vector<ProviderFileEntry>& providers, GetEnv getenv,
                            std::vector<ProviderSettings>& configured, std::string& error);

}  // namespace kelvix::service
