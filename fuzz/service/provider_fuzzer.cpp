// Fuzzes the readers of provider answers (Open Exchange Rates, ExchangeRate-API)
// and Retry-After values. Accepted answers must be servable sets (the
// configuration file has a fuzzer of its own).
#include <cstdint>
#include <string>

#include "fuzz/service/servable.h"
#include "service/providers/feed_refresh.h"
#include "service/providers/provider_erapi.h"
#include "service/providers/provider_oxr.h"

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
    if (size <= 80 && RetryAfterSeconds(text, 1750000000) < -1)
        std::abort();
    return 0;
}
