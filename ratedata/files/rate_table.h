// The loaded rate table: one memory block holding the currency codes, one
// RateRecord per currency and the text storage the records refer into.
#ifndef KELVIX_RATE_TABLE_H
#define KELVIX_RATE_TABLE_H

#include <cstdint>

#include "currency/currency_code.h"

struct RateRecord {
    const double* rate;   // units of this currency that one US dollar buys; 0 = no quote
    const char* date;     // quote date text, NUL-terminated
    uint32_t dateLength;  // bytes of date including its NUL
    const char* time;     // quote time text, NUL-terminated
    uint32_t timeLength;  // bytes of time including its NUL
};

struct RateTableRecord {
    CurrencyCode* codes = nullptr;  // start of the block; CurrencyCount codes
    RateRecord* records = nullptr;  // inside the block; null when no table exists
    int32_t CurrencyCount = 0;
    int32_t BaseIndex = -1;  // index of the first "USD", -1 until a load succeeds
    bool usable = false;     // codes and records complete and safe to read
};

// The process-wide table (owned by the rate data subsystem).
extern RateTableRecord RateTable;

// True when index names a record of a complete table.
inline bool RateTableHasIndex(const RateTableRecord& table, int32_t index)
{
    return table.usable && table.records && index >= 0 && index < table.CurrencyCount;
}

// Index of the first record with code, or -1 (also when no complete table is loaded).
int32_t FindCurrencyIndex(const RateTableRecord& table, CurrencyCode code);

#endif
