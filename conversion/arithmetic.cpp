// Decimal text of held rates and amounts, through Kelvix's own RealToText.
#include "conversion/arithmetic.h"

#include "numtext/numtext.h"

uint32_t FormatReal(double value, uint32_t decimals, char (&text)[AMOUNT_FORMAT_CAPACITY])
{
    const int32_t count = decimals > 15 ? 15 : static_cast<int32_t>(decimals);
    if (RealToText(value, count, text, RTT_SOURCE_VALUE | RTT_DECIMALS_BY_VALUE))
        return 1;
    text[0] = '\0';
    return 0;
}
