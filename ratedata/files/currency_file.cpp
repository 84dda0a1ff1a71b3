// The field sequence of currency.dat: the count, the codes, then the names,
// handed to a writer one field at a time.
#include "ratedata/files/rate_files.h"

uint32_t WriteCurrencyFields(const CurrencyOption* listTop, uint32_t count, CurrencyFieldWriter write, void* context)
{
    if (count == 0)
        return 0;
    const unsigned char countBytes[4] = {static_cast<unsigned char>(count), static_cast<unsigned char>(count >> 8),
                                         static_cast<unsigned char>(count >> 16),
                                         static_cast<unsigned char>(count >> 24)};
    if (!write(context, countBytes, sizeof countBytes))
        return 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (!write(context, CurrencyOptionAt(listTop, i).CodeText, sizeof(CurrencyCode)))
            return 0;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const CurrencyOption& option = CurrencyOptionAt(listTop, i);
        if (!write(context, option.NameText, option.NameLength))
            return 0;
    }
    return 1;
}
