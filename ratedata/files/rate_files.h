// Portable core of the two data files: the currency.dat writer's field
// sequence, and the parse of currency.dat + rate.dat bytes into a RateTable.
// The Win32 edge only opens, reads, writes and sends list messages.
#ifndef KELVIX_RATE_FILES_H
#define KELVIX_RATE_FILES_H

#include <cstddef>
#include <cstdint>

#include "ratedata/files/currency_option.h"
#include "ratedata/files/rate_table.h"

// Writes one field of currency.dat; nonzero on success.
using CurrencyFieldWriter = uint32_t (*)(void* context, const void* data, uint32_t size);

// Hands the fields of currency.dat to write, one call per field, in file
// order: the count, the N codes (4 bytes from each CodeText), then the N names
// with their NULs. Stops at the first failed write. count 0 is refused: the
// reader requires at least one entry. Nonzero when every field was written.
uint32_t WriteCurrencyFields(const CurrencyOption* listTop, uint32_t count, CurrencyFieldWriter write, void* context);

// Where the parts of one table's block lie. The block is codes, records and
// the text storage (the N rates as doubles, then the date and time texts).
struct RateTablePlan {
    uint32_t count;        // N from currency.dat
    size_t recordsOffset;  // codes take 4 * N bytes, records follow aligned
    size_t storageOffset;  // text storage, aligned for doubles
    size_t blockSize;      // storageOffset + size of rate.dat
};

// Checks currency.dat's header against the sizes of the two files: N >= 1,
// the N codes and N names present, and a block size that fits in size_t and
// 32 bits.
// Nonzero and *plan filled when the files can be loaded at all.
uint32_t PlanRateTable(const char* currencyBytes, uint32_t currencySize, uint32_t rateSize, RateTablePlan* plan);

// Step through currency.dat's name area. The byte at currencyBytes[currencySize]
// must be a NUL written by the caller, so that a last name without its own NUL
// ends at the end of the area.
struct CurrencyNameWalk {
    const char* cursor;
    uint32_t remaining;  // bytes of the name area not yet passed
    uint32_t namesLeft;
};

CurrencyNameWalk BeginCurrencyNames(const char* currencyBytes, uint32_t currencySize, uint32_t count);

// The next name to add to the lists, or null when the walk is over (N names
// given, or the name area used up).
const char* NextCurrencyName(CurrencyNameWalk& walk);

// What a load does outside the parse: the two lists and the table's block.
struct RateLoadHooks {
    void* context;
    void (*resetLists)(void* context);                   // may be null
    void (*addName)(void* context, const char* name);    // may be null
    void* (*allocateBlock)(void* context, size_t size);  // zero-filled, null on failure
    void (*releaseBlock)(void* context, void* block);
};

// The load from the WorkArea: currency.dat's currencySize bytes at workArea,
// then one byte the caller keeps for a NUL, then rate.dat's rateSize bytes.
// Empties and refills the lists, releases the previous table, allocates the
// new block and parses rate.dat in place. Nonzero when the table is complete
// and holds "USD". The state after each failure:
//   header unusable: nothing changed;
//   block not allocated: lists refilled, CurrencyCount N, no table;
//   line count not N, or texts too big for the storage: the new block exists
//     but is not usable;
//   no "USD": table complete and usable, BaseIndex -1.
uint32_t LoadRateTableFromWorkArea(RateTableRecord& table, char* workArea, uint32_t currencySize, uint32_t rateSize,
                                   const RateLoadHooks& hooks);

// The load of a downloaded pair, before it may replace the one on disk: as
// LoadRateTableFromWorkArea, and besides, line k must name the symbol asked
// for currency k ("USD", the code's first three letters, "=X"; quoted or
// bare, letters in either case) and at least one currency other than the
// dollar must have a positive rate. Files on disk keep the positional rule.
uint32_t CheckDownloadedWorkArea(RateTableRecord& table, char* workArea, uint32_t currencySize, uint32_t rateSize,
                                 const RateLoadHooks& hooks);

// Frees the table's block (if any) and leaves no table; CurrencyCount and
// BaseIndex stay.
void ReleaseRateTableBlock(RateTableRecord& table, const RateLoadHooks& hooks);

#endif
