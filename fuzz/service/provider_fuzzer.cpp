// Fuzzes the readers of provider answers (Open Exchange Rates, ExchangeRate-API),
// the configuration file and Retry-After values. Accepted answers must be
// servable sets; an accepted configuration must name known providers with
// their keys' sources as the rules require.
#include <cstdint>
#include <string>

#include "fuzz/service/servable.h"
#include "service/feed_refresh.h"
#include "service/provider_erapi.h"
#include "service/provider_oxr.h"
#include "service/service_config.h"

using namespace kelvix::service;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    RateSet set;
    std::string error;
    if (ParseOxrLatest(text, set, error))
        CheckServable(set);
    long long next = 0;
    if (ParseErApiLatest(text, set, next, error))
        CheckServable(set);
    ServiceConfig config;
    if (ParseServiceConfig(text, config, error)) {
        for (const ProviderConfig& p : config.providers) {
            const ProviderKind* kind = FindProviderKind(p.name);
            if (!kind || (kind->needsKey && p.keyFile.empty() == p.keyEnv.empty()))
                std::abort();
            if (p.intervalSeconds != 0 && p.intervalSeconds < kind->minSpacing)
                std::abort();
        }
    }
    if (size <= 80 && RetryAfterSeconds(text, 1750000000) < -1)
        std::abort();
    return 0;
}
