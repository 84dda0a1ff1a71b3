// Arithmetic shared by the rate and the amounts: extended-precision results
// held as doubles, and the decimal text of a held value.
#ifndef KELVIX_CONVERSION_ARITHMETIC_H
#define KELVIX_CONVERSION_ARITHMETIC_H

#include <cstdint>

#include "conversion/conversion.h"

#if !defined(__i386__) && !defined(__x86_64__)
#error "the conversion arithmetic needs the x87 floating-point unit"
#endif

// x87 control word: all exceptions masked, 64-bit significand, round to
// nearest even. The quotients and products below run under it whatever the
// caller's setting, so both targets give the same bits.
constexpr uint16_t EXTENDED_CONTROL_WORD = 0x037F;

// x / y in extended precision.
inline long double ExtendedQuotient(long double x, long double y)
{
    uint16_t saved;
    const uint16_t extended = EXTENDED_CONTROL_WORD;
    asm volatile("fnstcw %1\n\t"
                 "fldcw %3\n\t"
                 "fdiv %%st(1), %%st\n\t"
                 "fldcw %1"
                 : "+t"(x), "=m"(saved)
                 : "u"(y), "m"(extended));
    return x;
}

// x * y in extended precision.
inline long double ExtendedProduct(long double x, long double y)
{
    uint16_t saved;
    const uint16_t extended = EXTENDED_CONTROL_WORD;
    asm volatile("fnstcw %1\n\t"
                 "fldcw %3\n\t"
                 "fmul %%st(1), %%st\n\t"
                 "fldcw %1"
                 : "+t"(x), "=m"(saved)
                 : "u"(y), "m"(extended));
    return x;
}

// The double an extended result is held as. The store goes through memory so
// that no excess x87 precision survives into later uses of the value.
inline double StoredDouble(long double value)
{
    volatile double stored = static_cast<double>(value);
    return stored;
}

// RealToText of value with `decimals` (values above 15 act as 15). A value
// that has no text (not finite) gives the empty text; returns 0 then.
uint32_t FormatReal(double value, uint32_t decimals, char (&text)[AMOUNT_FORMAT_CAPACITY]);

#endif
