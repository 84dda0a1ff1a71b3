// PowerOfTen's computation for callers that already run under the default
// x87 control word (TextToReal, RealToText): inline, no control word changes.
// The powers the conversions meet most are computed once, by the same
// instructions, and then looked up.
#ifndef KELVIX_NUMTEXT_POWER_OF_TEN_H
#define KELVIX_NUMTEXT_POWER_OF_TEN_H

#include <cstdint>

#include "numtext/x87.h"

namespace numtext_detail {

// 10^n as 2^(n log2 10): split the exponent into an integer i and a fraction
// f in [-0.5, 0.5], take 2^f from F2XM1 and scale it by 2^i.
inline long double PowerOfTenUnderDefaultControl(int32_t n)
{
    const long double t = static_cast<long double>(n) * x87::Log2Of10();
    const long double i = x87::RoundToInteger(t);
    const long double m = x87::TwoToXMinusOne(t - i) + 1.0L;
    return x87::ScaleByPowerOfTwo(m, i);
}

// Scales TextToReal meets for texts without an exponent lie in -18..0, the
// scales RealToText meets for magnitudes from 10^-49 to 10^79 in -64..64.
constexpr int32_t POWER_TABLE_LOW = -64;
constexpr int32_t POWER_TABLE_HIGH = 64;

// PowerOfTenUnderDefaultControl for every n of the table, computed on this
// processor by a static initialiser (before main, so before any thread), so
// a lookup gives the very bits the computation would. Until it is filled
// (a call from another static initialiser) the power is computed instead.
// A plain global rather than a function-local static: a guarded static would
// pull the C++ runtime's locking and exception support into Kelvix.exe.
struct PowerTable {
    long double power[POWER_TABLE_HIGH - POWER_TABLE_LOW + 1];
    bool filled;
};
extern PowerTable POWERS;

inline long double LookUpPowerOfTen(int32_t n)
{
    const uint32_t index = static_cast<uint32_t>(n) - static_cast<uint32_t>(POWER_TABLE_LOW);
    if (index <= static_cast<uint32_t>(POWER_TABLE_HIGH - POWER_TABLE_LOW) && POWERS.filled)
        return POWERS.power[index];
    return PowerOfTenUnderDefaultControl(n);
}

}  // namespace numtext_detail

#endif
