// RealToText: an extended real as decimal text, at most 16 significant
// digits, decimals cut rather than rounded, scientific form from 10^16 up.
// The digits come from one FYL2X, one PowerOfTen and one store of the
// scaled value as a packed decimal integer (through a 64-bit integer store).
#include <cstdint>
#include <cstring>

#include "numtext/numtext.h"
#include "numtext/paths.h"
#include "numtext/real_to_text_steps.h"

namespace {

using Path = numtext_detail::IntegerPath;

}  // namespace

uint32_t RealToText(long double value, int32_t decimals, char* destination, uint32_t flags)
{
    if (!numtext_detail::HasSource(flags))
        return 0;
    return numtext_detail::FormatReal<Path>(value, decimals, destination, flags);
}

uint32_t RealToText(const void* source, const int32_t* decimalsRef, int32_t decimalsValue, char* destination,
                    uint32_t flags)
{
    if (!numtext_detail::HasSource(flags) || source == nullptr)
        return 0;
    int32_t decimals = decimalsValue;
    if (flags & RTT_DECIMALS_BY_REF) {
        if (decimalsRef == nullptr)
            return 0;
        decimals = *decimalsRef;
    }
    long double value = 0.0L;
    std::memcpy(&value, source, 10);
    return numtext_detail::FormatReal<Path>(value, decimals, destination, flags);
}
