// Kelvix's own conversions between decimal text and x87 extended reals.
// Portable core: no Windows header. Computes in the x87 80-bit format
// (long double on x86 GCC), with the same results on Linux and Windows.
#ifndef KELVIX_NUMTEXT_H
#define KELVIX_NUMTEXT_H

#include <cstdint>
#include <optional>

// TextToReal flags.
constexpr uint32_t TTR_RETURN_VALUE = 0x80;

// RealToText flags.
constexpr uint32_t RTT_SOURCE_VALUE = 0x1;
constexpr uint32_t RTT_SOURCE_EXTENDED = 0x2;
constexpr uint32_t RTT_DECIMALS_BY_REF = 0x400;
constexpr uint32_t RTT_DECIMALS_BY_VALUE = 0x800;
constexpr uint32_t RTT_SCIENTIFIC = 0x8000;

// Smallest destination RealToText may write to (24 characters and a NUL).
constexpr int REAL_TEXT_CAPACITY = 25;

// A signed 18-digit decimal integer in the x87 packed BCD layout.
struct PackedDecimal {
    uint8_t bytes[10];
};

// About 10^n in extended precision (exactly 1 for n = 0).
long double PowerOfTen(int32_t n);

// Pointer form: on success stores the 10-byte extended value at destination
// and returns nonzero; on failure stores nothing and returns 0.
// With TTR_RETURN_VALUE set the value has nowhere to go: use TextToRealValue.
uint32_t TextToReal(const char* text, void* destination, uint32_t flags);

// Value form (TTR_RETURN_VALUE): the value, or no value at all on failure.
std::optional<long double> TextToRealValue(const char* text);

// Writes x as decimal text. The form every caller in Kelvix uses:
// RealToText(value, decimals, destination, RTT_SOURCE_VALUE | RTT_DECIMALS_BY_VALUE).
// Returns nonzero on success; on failure the destination is untouched.
uint32_t RealToText(long double value, int32_t decimals, char* destination, uint32_t flags);

// General form: source points to the 10-byte extended value unless
// RTT_SOURCE_VALUE is set (then it points to the value as a long double);
// decimals points to an int32_t count when RTT_DECIMALS_BY_REF is set,
// otherwise decimalsValue is the count.
uint32_t RealToText(const void* source, const int32_t* decimalsRef, int32_t decimalsValue,
                    char* destination, uint32_t flags);

#endif
