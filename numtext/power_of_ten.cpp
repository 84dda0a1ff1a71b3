// PowerOfTen: about 10^n in extended precision, computed from log2(10) with
// the x87 instructions (or taken from the table of those same results), under
// the default control word.
#include "numtext/numtext.h"
#include "numtext/power_of_ten.h"

namespace numtext_detail {

PowerTable POWERS;  // zero (not filled) before any code runs

namespace {

struct FillPowers {
    FillPowers()
    {
        int32_t n = POWER_TABLE_LOW;
        const uint16_t saved = x87::EnterDefaultControl(n);
        for (; n <= POWER_TABLE_HIGH; ++n)
            POWERS.power[n - POWER_TABLE_LOW] = PowerOfTenUnderDefaultControl(n);
        x87::LeaveDefaultControl(saved, POWERS.power[0]);
        POWERS.filled = true;
    }
} FILL_POWERS;

}  // namespace

}  // namespace numtext_detail

long double PowerOfTen(int32_t n)
{
    const uint16_t saved = x87::EnterDefaultControl(n);
    const long double result = numtext_detail::LookUpPowerOfTen(n);
    x87::LeaveDefaultControl(saved, result);
    return result;
}
