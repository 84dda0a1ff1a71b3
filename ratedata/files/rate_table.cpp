// The process-wide rate table (no table, no currency and no dollar at start)
// and the lookup of a currency code in it.
#include "ratedata/files/rate_table.h"

RateTableRecord RateTable;

int32_t FindCurrencyIndex(const RateTableRecord& table, CurrencyCode code)
{
    if (!table.usable || !table.codes)
        return -1;
    for (int32_t index = 0; index < table.CurrencyCount; ++index)
        if (table.codes[index] == code)
            return index;
    return -1;
}
