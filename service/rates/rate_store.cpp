// The served snapshot: built from a set, read, and swapped.
#include "service/rates/rate_store.h"

#include <algorithm>

#include "service/rates/currency_page.h"

namespace kelvix::service {

std::shared_ptr<RateSnapshot> MakeSnapshot(RateSet set)
{
    auto snapshot = std::make_shared<RateSnapshot>();
    snapshot->page = BuildCurrencyPage(set);
    snapshot->quoteLines = BuildQuoteLines(set);
    snapshot->set = std::move(set);
    return snapshot;
}

std::shared_ptr<const RateSnapshot> CurrentRates(const RateStore& store)
{
    std::lock_guard<std::mutex> lock(store.mutex);
    return store.current;
}

void InstallRates(RateStore& store, std::shared_ptr<RateSnapshot> snapshot, std::time_t now)
{
    std::shared_ptr<const RateSnapshot> old;
    {
        std::lock_guard<std::mutex> lock(store.mutex);
        old = std::move(store.current);
        // The new content's date is when it is first served, even should the
        // clock have gone back: a date never lies ahead of the answers' Date.
        snapshot->modifiedAt = now;
        snapshot->earlierModifiedAt = old ? std::max(old->modifiedAt, old->earlierModifiedAt) : 0;
        store.current = std::move(snapshot);
    }
    // The old set is freed here (or by its last reader), outside the lock.
}

}  // namespace kelvix::service
