// Exact conversions between the PackedDecimal layout and a binary integer,
// with no division per digit: the digits are combined or split eight at a
// time, pairs through a table, so that FILD/FISTP can stand in for FBLD/FBSTP.
#ifndef KELVIX_NUMTEXT_PACKED_DECIMAL_H
#define KELVIX_NUMTEXT_PACKED_DECIMAL_H

#include <cstdint>
#include <cstring>

#include "numtext/numtext.h"

namespace numtext_detail {

constexpr uint8_t PACKED_NEGATIVE = 0x80;                  // sign byte of a negative value
constexpr uint64_t PACKED_LIMIT = 1000000000000000000ULL;  // 10^18: 19 digits
constexpr uint32_t TEN_TO_THE_8 = 100000000;

// The value of eight packed digits (a little-endian 32-bit word of them).
inline uint32_t EightDigitsValue(uint32_t v)
{
    v = (v & 0x0F0F0F0F) + ((v >> 4) & 0x0F0F0F0F) * 10;   // each byte: 0..99
    v = (v & 0x00FF00FF) + ((v >> 8) & 0x00FF00FF) * 100;  // each half: 0..9999
    return (v & 0xFFFF) + (v >> 16) * 10000;
}

// The magnitude of the 18-digit integer (sign byte not read).
inline uint64_t PackedMagnitude(const PackedDecimal& packed)
{
    uint32_t low, high;
    std::memcpy(&low, packed.bytes, 4);
    std::memcpy(&high, packed.bytes + 4, 4);
    const uint32_t top = EightDigitsValue(packed.bytes[8]);
    return (static_cast<uint64_t>(top) * TEN_TO_THE_8 + EightDigitsValue(high)) * TEN_TO_THE_8 + EightDigitsValue(low);
}

// The upper 64 bits of a 128-bit product, from 32-bit halves where the
// target has no wider multiplication.
inline uint64_t MultiplyHigh(uint64_t a, uint64_t b)
{
#if defined(__SIZEOF_INT128__)
    return static_cast<uint64_t>((static_cast<unsigned __int128>(a) * b) >> 64);
#else
    const uint64_t aLow = static_cast<uint32_t>(a), aHigh = a >> 32;
    const uint64_t bLow = static_cast<uint32_t>(b), bHigh = b >> 32;
    const uint64_t low = aLow * bLow, cross1 = aHigh * bLow, cross2 = aLow * bHigh;
    const uint64_t middle = (low >> 32) + static_cast<uint32_t>(cross1) + static_cast<uint32_t>(cross2);
    return aHigh * bHigh + (cross1 >> 32) + (cross2 >> 32) + (middle >> 32);
#endif
}

// n / 10^8 for any 64-bit n, by the reciprocal 2^90 / 10^8 rounded up.
inline uint64_t DivideByTenToThe8(uint64_t n)
{
    return MultiplyHigh(n, 0xABCC77118461CEFDULL) >> 26;
}

// The packed form of every pair 00..99.
struct PackedPairs {
    uint8_t pair[100];
    constexpr PackedPairs() : pair()
    {
        for (int i = 0; i < 100; ++i)
            pair[i] = static_cast<uint8_t>((i / 10) << 4 | i % 10);
    }
};
inline constexpr PackedPairs PACKED_PAIRS{};

// Eight digits of v (below 10^8) into four bytes, lowest pair first.
inline void PutEightDigits(uint32_t v, uint8_t* bytes)
{
    const uint32_t high = v / 10000, low = v % 10000;
    bytes[0] = PACKED_PAIRS.pair[low % 100];
    bytes[1] = PACKED_PAIRS.pair[low / 100];
    bytes[2] = PACKED_PAIRS.pair[high % 100];
    bytes[3] = PACKED_PAIRS.pair[high / 100];
}

// Digits of a magnitude below 10^18 into bytes 0 to 8 (sign byte untouched).
inline void SetPackedMagnitude(uint64_t magnitude, PackedDecimal& packed)
{
    const uint64_t upper = DivideByTenToThe8(magnitude);  // below 10^10
    const uint32_t top = static_cast<uint32_t>(DivideByTenToThe8(upper));
    PutEightDigits(static_cast<uint32_t>(magnitude - upper * TEN_TO_THE_8), packed.bytes);
    PutEightDigits(static_cast<uint32_t>(upper - static_cast<uint64_t>(top) * TEN_TO_THE_8), packed.bytes + 4);
    packed.bytes[8] = PACKED_PAIRS.pair[top];
}

}  // namespace numtext_detail

#endif
