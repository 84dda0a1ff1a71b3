// CurrencyOption: one <option> found in the currency page, its texts cut out
// in place (each ended by a NUL written over the byte that closed it).
#ifndef KELVIX_CURRENCY_OPTION_H
#define KELVIX_CURRENCY_OPTION_H

#include <cstdint>

struct CurrencyOption {
    uint32_t NameLength;    // bytes of the display name including its NUL
    const char* NameText;   // display name, in the page
    const char* CodeText;   // currency code, in the page
};

// Options are stored downward from the top of the caller's room: entry i (page
// order, from 0) is listTop[-(i + 1)].
inline const CurrencyOption& CurrencyOptionAt(const CurrencyOption* listTop, uint32_t i)
{
    return *(listTop - (static_cast<intptr_t>(i) + 1));
}

#endif
