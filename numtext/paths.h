// How a PackedDecimal moves between memory and the x87 unit, and where the
// power of ten comes from. The packed-decimal instructions (FBLD, FBSTP) with
// the computed power are the reference the faster path is checked against.
#ifndef KELVIX_NUMTEXT_PATHS_H
#define KELVIX_NUMTEXT_PATHS_H

#include <climits>
#include <cstdint>

#include "numtext/numtext.h"
#include "numtext/packed_decimal.h"
#include "numtext/power_of_ten.h"
#include "numtext/x87.h"

namespace numtext_detail {

struct PackedInstructionPath {
    static long double Load(const PackedDecimal& packed) { return x87::LoadPacked(packed); }

    // FBSTP signals invalid itself (checked by the caller through the status
    // word) when the value is no integer of at most 18 digits.
    static bool Store(long double x, PackedDecimal& packed)
    {
        x87::StorePacked(x, packed);
        return true;
    }

    static long double Power(int32_t n) { return PowerOfTenUnderDefaultControl(n); }

    // floor(x) as an integer: FRNDINT, one down where that rounded up, FISTP
    // (the integer indefinite for an infinity).
    static int32_t Floor(long double x)
    {
        long double floor = x87::RoundToInteger(x);
        if (floor > x)
            floor -= 1.0L;
        return x87::StoreInteger(floor);
    }

    // RealToText clears the exception flags first and fails if any of its
    // operations signalled an invalid operation.
    static void ClearFlags() { x87::ClearExceptions(); }
    static bool SignalledInvalid() { return (x87::Status() & x87::STATUS_INVALID) != 0; }
};

// FILD and FISTP of a 64-bit integer, converted exactly to and from the
// packed layout: the same values and digits as FBLD and FBSTP, at a fraction
// of their cost. Powers of ten come from the table where it has them.
struct IntegerPath {
    static long double Load(const PackedDecimal& packed)
    {
        const long double magnitude = x87::LoadInteger64(static_cast<int64_t>(PackedMagnitude(packed)));
        return (packed.bytes[9] & PACKED_NEGATIVE) ? -magnitude : magnitude;
    }

    // What FISTP cannot store (NaNs, infinities, the encodings the unit
    // refuses, magnitudes from 2^63) comes back as the integer indefinite,
    // 2^63 in magnitude: that and every other integer of 19 digits or more is
    // refused, where FBSTP would signal invalid. The sign is that of the
    // rounded value, negative zero included.
    static bool Store(long double x, PackedDecimal& packed)
    {
        const int64_t n = x87::StoreInteger64(x);
        const uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
        if (magnitude >= PACKED_LIMIT)
            return false;
        SetPackedMagnitude(magnitude, packed);
        packed.bytes[9] = __builtin_signbit(x) ? PACKED_NEGATIVE : 0;
        return true;
    }

    static long double Power(int32_t n) { return LookUpPowerOfTen(n); }

    // FISTP rounds to nearest directly; the same integer as FRNDINT then
    // FISTP, for every logarithm RealToText meets (at most 4951 in magnitude).
    static int32_t Floor(long double x)
    {
        const int32_t n = x87::StoreInteger(x);
        return n != INT32_MIN && static_cast<long double>(n) > x ? n - 1 : n;
    }

    // Every invalid operation RealToText can meet shows in a value it checks:
    // an infinite logarithm gives the integer indefinite, an infinite or NaN
    // product fails Store, and a NaN source is refused before. So the flags
    // need neither clearing first nor reading at the end.
    static void ClearFlags() { }
    static bool SignalledInvalid() { return false; }
};

}  // namespace numtext_detail

#endif
