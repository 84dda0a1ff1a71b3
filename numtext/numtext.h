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

// About 10^n in extended precision (exactly 1 for n = 0): 2^(n log2 10)
// from FLDL2T, FRNDINT, F2XM1 and FSCALE (for |n| <= 64 computed once and
// then looked up). Relative error below about 4e-18
// for |n| <= 30, a few times 1e-16 for n in the thousands; an infinity above
// the extended range, a denormal or zero below it.
long double PowerOfTen(int32_t n);

// Reads "[spaces][+|-]digits[.digits][(e|E)[+|-]digits]": at most 18 digits,
// the point anywhere among them, an exponent of at most 4931 in magnitude.
// Pointer form: on success stores the 10-byte extended value at destination
// (exactly 10 bytes) and returns nonzero; on failure stores nothing and
// returns 0. With TTR_RETURN_VALUE set the destination is ignored (it may be
// null) and only the result tells whether the text is a number: use
// TextToRealValue for the value. Without it a null destination fails.
uint32_t TextToReal(const char* text, void* destination, uint32_t flags);

// Value form (TTR_RETURN_VALUE): the value, or no value at all on failure.
std::optional<long double> TextToRealValue(const char* text);

// Writes x as decimal text into destination (at least REAL_TEXT_CAPACITY
// bytes). The form every caller in Kelvix uses:
// RealToText(value, decimals, destination, RTT_SOURCE_VALUE | RTT_DECIMALS_BY_VALUE).
// flags must carry RTT_SOURCE_VALUE or RTT_SOURCE_EXTENDED (either means
// "this value" here); RTT_SCIENTIFIC selects the scientific form;
// RTT_DECIMALS_BY_REF has no meaning in this form and is ignored.
// Returns nonzero on success; on failure (no source bit, a NaN, an infinity,
// a magnitude below 10^-4917, a null destination) returns 0 and leaves the
// destination untouched.
uint32_t RealToText(long double value, int32_t decimals, char* destination, uint32_t flags);

// General form: source points to a 10-byte extended real (with
// RTT_SOURCE_VALUE it may equally point to a long double: the same first 10
// bytes); it is only read. With RTT_DECIMALS_BY_REF the count is read through
// decimalsRef (a null decimalsRef then fails), otherwise decimalsValue is the
// count. A null source fails.
uint32_t RealToText(const void* source, const int32_t* decimalsRef, int32_t decimalsValue, char* destination,
                    uint32_t flags);

// Both conversions run under their own x87 control word (64-bit precision,
// round to nearest even, exceptions masked) and give the caller's back, so
// the results do not depend on the caller's settings. Neither keeps state
// between calls (the table of powers of ten is filled once, before main,
// and only read afterwards); both are reentrant.

#endif
