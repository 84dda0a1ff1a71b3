// PowerOfTen: about 10^n in extended precision, computed from log2(10) with
// the x87 instructions rather than looked up, under the default control word.
#include "numtext/numtext.h"
#include "numtext/power_of_ten.h"

long double PowerOfTen(int32_t n)
{
    const uint16_t saved = x87::EnterDefaultControl(n);
    const long double result = numtext_detail::PowerOfTenUnderDefaultControl(n);
    x87::LeaveDefaultControl(saved, result);
    return result;
}
