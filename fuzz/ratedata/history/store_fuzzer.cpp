// Fuzzes the kept rate histories' file: any bytes read as the store must be
// refused or give series that lie within the bytes, with distinct pairs and
// no more than the bound; a store composed from what was read and a new
// series must read back with that series first and the bound kept.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "ratedata/history/history_store.h"

namespace {

const char FRESH[] = "2025-06-24,141.5\n2025-06-25,141.89\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > HISTORY_STORE_LIMIT + 1)
        return 0;
    static const auto points = std::make_unique<HistoryPoint[]>(HISTORY_MAX_DAYS);
    const std::vector<char> bytes(data, data + size);  // sized exactly: no NUL after it
    HistoryStoreIndex index;
    const uint32_t read = ReadHistoryStore(bytes.data(), static_cast<uint32_t>(size), &index, points.get());
    if (!read && index.count != 0)
        std::abort();
    if (index.count > HISTORY_STORE_PAIRS)
        std::abort();
    for (uint32_t i = 0; i < index.count; ++i) {
        const KeptSeries& series = index.entries[i];
        if (series.body < bytes.data() || series.body + series.size > bytes.data() + size || series.size == 0 ||
            !IsHistoryPair(series.pair))
            std::abort();
        for (uint32_t j = 0; j < i; ++j)
            if (index.entries[j].pair == series.pair)
                std::abort();
    }

    KeptSeries fresh;
    fresh.pair = HistoryPair{CurrencyCodeOf("EUR"), CurrencyCodeOf(size % 2 ? "JPY" : "AAA")};
    fresh.days = 1 + static_cast<uint32_t>(size % HISTORY_MAX_DAYS);
    fresh.days = fresh.days < 2 ? 2 : fresh.days;
    fresh.savedDay = 20265;
    fresh.body = FRESH;
    fresh.size = sizeof FRESH - 1;
    static std::vector<char> composed(HISTORY_STORE_LIMIT);
    const uint32_t length = ComposeHistoryStore(index, fresh, composed.data(), HISTORY_STORE_LIMIT, points.get());
    if (length == 0 || length > HISTORY_STORE_LIMIT)
        std::abort();
    HistoryStoreIndex again;
    if (!ReadHistoryStore(composed.data(), length, &again, points.get()) || again.count == 0 ||
        !(again.entries[0].pair == fresh.pair) || again.count > HISTORY_STORE_PAIRS ||
        again.count > index.count + 1)
        std::abort();
    return 0;
}
