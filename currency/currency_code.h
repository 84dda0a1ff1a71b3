// CurrencyCode: four bytes (normally three letters and a NUL) handled as one
// little-endian 32-bit unit, as stored in currency.dat and the registry. The
// vocabulary the settings, the rate data, the conversion and the ui share.
#ifndef KELVIX_CURRENCY_CODE_H
#define KELVIX_CURRENCY_CODE_H

#include <cstdint>
#include <cstring>

using CurrencyCode = uint32_t;

// "USD": the base currency every stored quote is priced against.
constexpr CurrencyCode BASE_CURRENCY_CODE = 0x00445355;

// The code of a three-letter text: CurrencyCodeOf("EUR").
constexpr CurrencyCode CurrencyCodeOf(const char (&text)[4])
{
    return static_cast<uint8_t>(text[0]) | static_cast<uint8_t>(text[1]) << 8 |
        static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 16;
}
static_assert(CurrencyCodeOf("USD") == BASE_CURRENCY_CODE);

// The code made of the first four bytes at text (no alignment needed).
inline CurrencyCode CurrencyCodeFromBytes(const void* text)
{
    CurrencyCode code;
    std::memcpy(&code, text, sizeof code);
    return code;
}

// The code of a NUL-terminated text of up to four bytes ("EUR").
inline CurrencyCode CurrencyCodeFromText(const char* text)
{
    char bytes[4] = {};
    std::memcpy(bytes, text, strnlen(text, sizeof bytes));
    return CurrencyCodeFromBytes(bytes);
}

// Up to three letters of a code as a NUL-terminated text in out[4].
inline void CurrencyCodeToText(CurrencyCode code, char out[5])
{
    std::memcpy(out, &code, sizeof code);
    out[4] = '\0';
}

#endif
