// PowerOfTen's computation for callers that already run under the default
// x87 control word (TextToReal, RealToText): inline, no control word changes.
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

}  // namespace numtext_detail

#endif
