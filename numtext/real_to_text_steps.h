// RealToText's steps, shared by the conversion Kelvix uses and by the
// packed-instruction reference it is checked against: the logarithm, the
// scaling to 16 digits held in a PackedDecimal, and the text written from them.
#ifndef KELVIX_NUMTEXT_REAL_TO_TEXT_STEPS_H
#define KELVIX_NUMTEXT_REAL_TO_TEXT_STEPS_H

#include <climits>
#include <cstdint>
#include <cstring>

#include "numtext/numtext.h"
#include "numtext/packed_decimal.h"
#include "numtext/x87.h"

namespace numtext_detail {

constexpr int32_t SIGNIFICANT_DIGITS = 16;
constexpr int32_t MAX_DECIMALS = 15;
constexpr int32_t LAST_REGULAR_EXPONENT = 15;

// x as S times 10^(e - 15), S an integer of 16 digits with the sign of x.
struct Decomposed {
    PackedDecimal digits;
    int32_t exponent;
};

// Runs under the default control word after Path::ClearFlags. Fails
// (invalid operation) for an infinity, whose logarithm does not convert to an
// integer, and below about 10^-4917, where the power of ten overflows and the
// packed store refuses the product.
template <typename Path>
inline bool Decompose(long double x, Decomposed& out)
{
    const long double log10 = x87::YTimesLog2X(x87::Log10Of2(), __builtin_fabsl(x));
    const int32_t e = Path::Floor(log10);
    if (e == INT32_MIN)
        return false;  // the integer indefinite: an infinite logarithm

    // The store rounds to an integer in the current mode: to nearest, ties even.
    const int32_t scale = LAST_REGULAR_EXPONENT - e;
    const long double scaled = scale != 0 ? x * Path::Power(scale) : x;
    if (!Path::Store(scaled, out.digits))
        return false;
    out.exponent = e;
    if (out.digits.bytes[8] != 0) {
        // Rounded up to 10^16 (or beyond, when a large scale's error pushes
        // it there): one digit too many. Take a tenth at the next exponent,
        // which makes 10^16 exactly 10^15.
        if (!Path::Store(scaled / 10.0L, out.digits))
            return false;
        out.exponent = e + 1;
    } else if ((out.digits.bytes[7] >> 4) == 0) {
        // Below 10^15: the logarithm came out a whole number too high.
        if (!Path::Store(scaled * 10.0L, out.digits))
            return false;
        out.exponent = e - 1;
    }
    return !Path::SignalledInvalid();
}

// Writes the text of a nonzero decomposed value; returns its length with the NUL.
inline int WriteDigits(const Decomposed& value, int32_t decimals, bool scientific, char* out)
{
    char d[SIGNIFICANT_DIGITS];  // D1 .. D16, two per byte from the top
    for (int byte = 7, k = 0; byte >= 0; --byte, k += 2) {
        d[k] = static_cast<char>('0' + (value.digits.bytes[byte] >> 4));
        d[k + 1] = static_cast<char>('0' + (value.digits.bytes[byte] & 0x0F));
    }
    const int32_t e = value.exponent;
    char* p = out;
    *p++ = (value.digits.bytes[9] & PACKED_NEGATIVE) ? '-' : ' ';

    if (scientific || e > LAST_REGULAR_EXPONENT) {
        *p++ = d[0];
        *p++ = '.';
        std::memcpy(p, d + 1, decimals);
        p += decimals;
        *p++ = 'E';
        *p++ = e < 0 ? '-' : '+';
        const uint32_t magnitude = e < 0 ? 0u - static_cast<uint32_t>(e) : static_cast<uint32_t>(e);
        *p++ = static_cast<char>('0' + magnitude / 1000 % 10);
        *p++ = static_cast<char>('0' + magnitude / 100 % 10);
        *p++ = static_cast<char>('0' + magnitude / 10 % 10);
        *p++ = static_cast<char>('0' + magnitude % 10);
    } else {
        if (decimals > LAST_REGULAR_EXPONENT - e)
            decimals = LAST_REGULAR_EXPONENT - e;
        if (e >= 0) {
            std::memcpy(p, d, e + 1);
            p += e + 1;
            if (decimals > 0) {
                *p++ = '.';
                std::memcpy(p, d + e + 1, decimals);
                p += decimals;
            }
        } else {
            *p++ = '0';
            *p++ = '.';
            if (-e <= decimals) {
                std::memset(p, '0', -e - 1);
                p += -e - 1;
                std::memcpy(p, d, decimals + e + 1);
                p += decimals + e + 1;
            }
        }
    }
    *p++ = '\0';
    return static_cast<int>(p - out);
}

// The conversion once source and decimals are known. Runs under the default
// control word and puts the caller's back; destination is written only on
// success.
template <typename Path>
inline uint32_t FormatReal(long double x, int32_t decimals, char* destination, uint32_t flags)
{
    if (destination == nullptr)
        return 0;
    if (decimals < 0)
        decimals = 0;
    if (decimals > MAX_DECIMALS)
        decimals = MAX_DECIMALS;

    const uint16_t saved = x87::EnterDefaultControl(x);
    Path::ClearFlags();
    char text[REAL_TEXT_CAPACITY];
    int length = 0;
    if (x == 0.0L) {
        text[0] = '0';
        text[1] = '\0';
        length = 2;
    } else if (x == x) {
        Decomposed value;
        if (Decompose<Path>(x, value))
            length = WriteDigits(value, decimals, (flags & RTT_SCIENTIFIC) != 0, text);
    }
    if (length == 0) {
        x87::ClearExceptions();
        x87::LeaveDefaultControl(saved);
        return 0;
    }
    x87::LeaveDefaultControl(saved);
    std::memcpy(destination, text, length);
    return 1;
}

inline bool HasSource(uint32_t flags)
{
    return (flags & (RTT_SOURCE_VALUE | RTT_SOURCE_EXTENDED)) != 0;
}

}  // namespace numtext_detail

#endif
