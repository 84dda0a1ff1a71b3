// CurrencyOption: one <option> found in the currency page, its texts cut out
// in place (each ended by a NUL written over the byte that closed it).
#ifndef KELVIX_CURRENCY_OPTION_H
#define KELVIX_CURRENCY_OPTION_H

#include <cstdint>

#include "currency/page_layout.h"

struct CurrencyOption {
    union {
        uint32_t NameLength;  // bytes of the display name including its NUL
        // The code's first three bytes and a NUL, copied here once the name
        // is written out, while the quote URLs are built over the page.
        char CodeLetters[4];
    };
    const char* NameText;  // display name, in the page
    const char* CodeText;  // currency code, in the page
};
static_assert(sizeof(void*) != TARGET_POINTER_SIZE || sizeof(CurrencyOption) == TARGET_CURRENCY_OPTION_SIZE);

// Options are stored downward from the top of the caller's room: entry i (page
// order, from 0) is listTop[-(i + 1)].
inline const CurrencyOption& CurrencyOptionAt(const CurrencyOption* listTop, uint32_t i)
{
    return *(listTop - (static_cast<intptr_t>(i) + 1));
}

#endif
