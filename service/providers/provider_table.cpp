// The table of rate providers and the adapters that give their parsers one form.
#include "service/providers/provider_table.h"

#include "service/providers/ecb_feed.h"
#include "service/providers/feed_refresh.h"
#include "service/providers/provider_erapi.h"
#include "service/providers/provider_oxr.h"

namespace kelvix::service {
namespace {

int ReadEcb(std::string_view body, RateSet& set, long long& nextUpdate, std::string& error)
{
    nextUpdate = 0;
    return ParseEcbFeed(body, set, &error);
}

int ReadOxr(std::string_view body, RateSet& set, long long& nextUpdate, std::string& error)
{
    nextUpdate = 0;
    return ParseOxrLatest(body, set, error);
}

std::string AddressAsIs(const std::string& url, const std::string&)
{
    return url;
}

constexpr Provider PROVIDERS[] = {
    {"ecb", "European Central Bank euro foreign exchange reference rates",
     "Source: European Central Bank (https://www.ecb.europa.eu)", DEFAULT_FEED_URL, 4 * 3600, 1, false, ReadEcb,
     AddressAsIs, DEFAULT_HISTORY_URL},
    // Hourly fits the free plan's monthly allowance.
    {"oxr", "Open Exchange Rates", "Exchange rates provided by Open Exchange Rates (https://openexchangerates.org)",
     OXR_DEFAULT_URL, 3600, 60, true, ReadOxr, OxrRequestUrl, nullptr},
    // Publishes once a day and asks for no more than one request an hour.
    {"erapi", "ExchangeRate-API open access", "Rates By Exchange Rate API (https://www.exchangerate-api.com)",
     ERAPI_DEFAULT_URL, 3600, 3600, false, ParseErApiLatest, AddressAsIs, nullptr},
};

// The table lists the providers in their fixed order.
constexpr bool InProviderOrder()
{
    if (std::size(PROVIDERS) != std::size(PROVIDER_ORDER))
        return false;
    for (std::size_t i = 0; i < std::size(PROVIDERS); ++i)
        if (PROVIDER_ORDER[i] != PROVIDERS[i].name)
            return false;
    return true;
}
static_assert(InProviderOrder());

}  // namespace

std::span<const Provider> Providers()
{
    return PROVIDERS;
}

const Provider* FindProvider(std::string_view name)
{
    for (const Provider& provider : PROVIDERS)
        if (name == provider.name)
            return &provider;
    return nullptr;
}

const Provider& DefaultProvider()
{
    return PROVIDERS[0];
}

std::string ProviderNames()
{
    std::string names;
    for (std::size_t i = 0; i < std::size(PROVIDERS); ++i)
        names += (i == 0 ? "" : i + 1 == std::size(PROVIDERS) ? " or " : ", ") + std::string(PROVIDERS[i].name);
    return names;
}

}  // namespace kelvix::service
