// PowerOfTen: about 10^n in extended precision, computed from log2(10) with
// the x87 instructions (or taken from the table of those same results), under
// the default control word.
#include "numtext/numtext.h"
#include "numtext/power_of_ten.h"

namespace numtext_detail {

PowerTable::PowerTable()
{
    int32_t n = POWER_TABLE_LOW;
    const uint16_t saved = x87::EnterDefaultControl(n);
    for (; n <= POWER_TABLE_HIGH; ++n)
        power[n - POWER_TABLE_LOW] = PowerOfTenUnderDefaultControl(n);
    x87::LeaveDefaultControl(saved, power[0]);
}

}  // namespace numtext_detail

long double PowerOfTen(int32_t n)
{
    const uint16_t saved = x87::EnterDefaultControl(n);
    const long double result = numtext_detail::LookUpPowerOfTen(n);
    x87::LeaveDefaultControl(saved, result);
    return result;
}
