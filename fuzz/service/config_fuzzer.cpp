// Fuzzes the configuration file: an accepted one names known providers with
// their keys' sources as the rules require, intervals no shorter than each
// provider allows, a connection limit from 1 to 1000 and front addresses that
// are addresses. Keys are taken from a made-up environment, never from files.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "service/server/address_limits.h"
#include "service/service_config.h"

using namespace kelvix::service;

namespace {

const char* MadeUpEnvironment(const char* name)
{
    return std::string(name) == "OXR_APP_ID" ? "fuzz_key-1" : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    ServiceConfig config;
    std::string error;
    if (!ParseServiceConfig(text, config, error))
        return 0;
    if (config.connectionsPerAddress < 1 || config.connectionsPerAddress > 1000 ||
        config.frontAddresses.size() > MAX_FRONT_ADDRESSES)
        std::abort();
    for (const std::string& address : config.frontAddresses) {
        AddressKey key;
        if (!AddressKeyOf(address, key))
            std::abort();
    }
    bool fromFiles = false;
    for (const ProviderFileEntry& p : config.providers) {
        const Provider* kind = p.provider;
        if (!kind || (kind->needsKey && p.keyFile.empty() == p.keyEnv.empty()))
            std::abort();
        if (p.intervalSeconds != 0 && p.intervalSeconds < kind->minSpacing)
            std::abort();
        fromFiles = fromFiles || !p.keyFile.empty();
    }
    std::vector<ProviderSettings> settings;
    if (!fromFiles && ProviderSpecsFromConfig(config.providers, MadeUpEnvironment, settings, error)) {
        if (settings.size() != config.providers.size())
            std::abort();
        for (const ProviderSettings& s : settings) {
            if (s.url.rfind("http://", 0) != 0 && s.url.rfind("https://", 0) != 0)
                std::abort();
        }
    } else if (!fromFiles && error.find("fuzz_key-1") != std::string::npos) {
        std::abort();  // an error never shows a key
    }
    return 0;
}
