// The table of rate providers and the board of their states.
#include "service/provider_status.h"

#include <algorithm>

#include "service/feed_refresh.h"
#include "service/provider_erapi.h"
#include "service/provider_oxr.h"

namespace kelvix::service {

const ProviderKind* FindProviderKind(std::string_view name)
{
    static const ProviderKind KINDS[] = {
        {"ecb", "European Central Bank euro foreign exchange reference rates",
         "Source: European Central Bank (https://www.ecb.europa.eu)", DEFAULT_FEED_URL, 4 * 3600, 1, false},
        // Hourly fits the free plan's monthly allowance.
        {"oxr", "Open Exchange Rates", "Exchange rates provided by Open Exchange Rates (https://openexchangerates.org)",
         OXR_DEFAULT_URL, 3600, 60, true},
        // Publishes once a day and asks for no more than one request an hour.
        {"erapi", "ExchangeRate-API open access", "Rates By Exchange Rate API (https://www.exchangerate-api.com)",
         ERAPI_DEFAULT_URL, 3600, 3600, false},
    };
    for (const ProviderKind& kind : KINDS)
        if (name == kind.name)
            return &kind;
    return nullptr;
}

std::vector<ProviderStatus> ReadProviderBoard(const ProviderBoard& board)
{
    std::lock_guard<std::mutex> lock(board.mutex);
    return board.providers;
}

void PostProviderBoard(ProviderBoard& board, std::vector<ProviderStatus> providers)
{
    std::lock_guard<std::mutex> lock(board.mutex);
    board.providers = std::move(providers);
}

long long SoonestNextFetch(const ProviderBoard& board)
{
    std::lock_guard<std::mutex> lock(board.mutex);
    long long soonest = 0;
    for (const ProviderStatus& p : board.providers)
        if (soonest == 0 || p.nextFetch < soonest)
            soonest = p.nextFetch;
    return soonest;
}

}  // namespace kelvix::service
