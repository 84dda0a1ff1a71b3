// The reference conversions: the shared steps run with FBLD, FBSTP and the
// power of ten computed from log2(10) on every call.
#include "numtext/packed_oracle.h"

#include "numtext/paths.h"
#include "numtext/real_to_text_steps.h"
#include "numtext/text_to_real_steps.h"

namespace numtext_oracle {

using Path = numtext_detail::PackedInstructionPath;

// The same parse steps as the Kelvix conversion, but run through FBLD/FBSTP. A refused text gives
// no value, never a partial one.
std::optional<long double> TextToRealValue(const char* text)
{
    long double value;
    if (!numtext_detail::ConvertText<Path>(text, value))
        return std::nullopt;
    return value;
}

uint32_t RealToText(long double value, int32_t decimals, char* destination, uint32_t flags)
{
    // Without a source bit the call fails before anything is formatted, as the numtext.h contract
    // requires.
    if (!numtext_detail::HasSource(flags))
        return 0;
    return numtext_detail::FormatReal<Path>(value, decimals, destination, flags);
}

long double PowerOfTen(int32_t n)
{
    // The power is computed under the conversions' own control word, and the caller's word is
    // given back afterwards, so the caller's settings cannot change the result.
    const uint16_t saved = x87::EnterDefaultControl(n);
    const long double result = Path::Power(n);
    x87::LeaveDefaultControl(saved, result);
    return result;
}

long double LoadPacked(const PackedDecimal& packed)
{
    return x87::LoadPacked(packed);
}

bool StorePacked(long double x, PackedDecimal& packed)
{
    // The flags are cleared before the store so that an earlier flag cannot make a valid store
    // look invalid. They are cleared again after it so that no flag is left for the caller.
    x87::ClearExceptions();
    x87::StorePacked(x, packed);
    const bool valid = (x87::Status() & x87::STATUS_INVALID) == 0;
    x87::ClearExceptions();
    return valid;
}

}  // namespace numtext_oracle
