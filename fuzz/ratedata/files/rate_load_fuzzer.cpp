// Fuzzes the load of the two data files, as from disk and as a download is
// checked. Input: 2 bytes (little-endian) with the length of currency.dat,
// its bytes, then rate.dat's bytes. The WorkArea is sized exactly, so any
// read or write beyond it is caught; every text the lists and the table hand
// out is read to its end; a usable table has one name per currency and only
// finite, non-negative rates.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ratedata/files/rate_files.h"

namespace {

struct Blocks {
    size_t size = 0;
    int live = 0;
    int32_t names = 0;
};

void ResetLists(void* context)
{
    static_cast<Blocks*>(context)->names = 0;
}

void AddName(void* context, const char* name)
{
    volatile size_t length = std::strlen(name);
    (void)length;
    ++static_cast<Blocks*>(context)->names;
}

void* Allocate(void* context, size_t size)
{
    auto* blocks = static_cast<Blocks*>(context);
    blocks->size = size;
    ++blocks->live;
    return std::calloc(1, size);
}

void Release(void* context, void* block)
{
    --static_cast<Blocks*>(context)->live;
    std::free(block);
}

// True when [text, text + length) lies inside the block and ends in a NUL.
bool TerminatedInBlock(const char* text, uint32_t length, const char* start, size_t size)
{
    return length > 0 && text >= start && text + length <= start + size && text[length - 1] == '\0';
}

// Reads everything a usable table offers, as the conversion side would.
void ReadTable(const RateTableRecord& table, const Blocks& blocks)
{
    if (!table.usable)
        return;
    auto* start = reinterpret_cast<const char*>(table.codes);
    volatile double sum = 0;
    for (int32_t i = 0; i < table.CurrencyCount; ++i) {
        const RateRecord& record = table.records[i];
        sum = sum + *record.rate + table.codes[i];
        if (!(*record.rate >= 0 && *record.rate <= 1.7976931348623157e308))
            std::abort();
        if (!TerminatedInBlock(record.date, record.dateLength, start, blocks.size) ||
            !TerminatedInBlock(record.time, record.timeLength, start, blocks.size))
            std::abort();
    }
    if (blocks.names != table.CurrencyCount || table.BaseIndex >= table.CurrencyCount ||
        (table.BaseIndex >= 0 && table.codes[table.BaseIndex] != BASE_CURRENCY_CODE))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    size_t currencySize = (data[0] | data[1] << 8);
    size -= 2;
    data += 2;
    if (currencySize > size)
        currencySize = size;
    size_t rateSize = size - currencySize;

    Blocks blocks;
    RateLoadHooks hooks{&blocks, ResetLists, AddName, Allocate, Release};
    RateTableRecord table;
    for (int load = 0; load < 2; ++load) {
        std::vector<char> workArea(currencySize + 1 + rateSize);
        std::memcpy(workArea.data(), data, currencySize);
        std::memcpy(workArea.data() + currencySize + 1, data + currencySize, rateSize);
        (load == 0 ? LoadRateTableFromWorkArea : CheckDownloadedWorkArea)(
            table, workArea.data(), static_cast<uint32_t>(currencySize), static_cast<uint32_t>(rateSize), hooks);
        ReadTable(table, blocks);
        if (blocks.live > 1)
            std::abort();
    }
    ReleaseRateTableBlock(table, hooks);
    return 0;
}
