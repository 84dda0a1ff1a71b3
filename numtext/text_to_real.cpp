// TextToReal: decimal text to an extended real. The digits go into an
// 18-digit packed decimal integer, which is loaded into the x87 unit (as a
// 64-bit integer, converted exactly) and multiplied once by PowerOfTen of the
// scale, rounding once to extended precision.
#include <cstring>

#include "numtext/numtext.h"
#include "numtext/paths.h"
#include "numtext/text_to_real_steps.h"

namespace {

using Path = numtext_detail::IntegerPath;

}  // namespace

uint32_t TextToReal(const char* text, void* destination, uint32_t flags)
{
    const bool returnValue = (flags & TTR_RETURN_VALUE) != 0;
    if (!returnValue && destination == nullptr)
        return 0;
    long double value;
    if (!numtext_detail::ConvertText<Path>(text, value))
        return 0;
    if (!returnValue)
        std::memcpy(destination, &value, 10);
    return 1;
}

std::optional<long double> TextToRealValue(const char* text)
{
    long double value;
    if (!numtext_detail::ConvertText<Path>(text, value))
        return std::nullopt;
    return value;
}
