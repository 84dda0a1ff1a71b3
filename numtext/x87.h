// Small inline-asm wrappers for the x87 instructions the number conversions
// are built on, and the extended products and quotients the currency
// conversion computes with. GCC and clang treat these alike on x86-64 and
// i686, so both targets run the same instruction sequence and get the same bits.
#ifndef KELVIX_NUMTEXT_X87_H
#define KELVIX_NUMTEXT_X87_H

#include <cstdint>

#include "numtext/numtext.h"

#if !defined(__i386__) && !defined(__x86_64__)
#error "numtext needs the x87 floating-point unit"
#endif

namespace x87 {

// All exceptions masked, 64-bit significand precision, round to nearest even.
constexpr uint16_t DEFAULT_CONTROL_WORD = 0x037F;
// Invalid-operation flag of the status word.
constexpr uint16_t STATUS_INVALID = 0x0001;

// Saves the caller's control word and loads the default one where it differs
// (FLDCW is the costly half). `anchor` is any value the following computation
// depends on: passing it through here keeps the compiler from starting that
// computation under the caller's settings.
template <typename T>
inline uint16_t EnterDefaultControl(T& anchor)
{
    uint16_t saved;
    asm volatile("fnstcw %0" : "=m"(saved), "+r"(anchor) : : "memory");
    if (saved != DEFAULT_CONTROL_WORD) {
        const uint16_t defaults = DEFAULT_CONTROL_WORD;
        asm volatile("fldcw %1" : "+r"(anchor) : "m"(defaults) : "memory");
    }
    return saved;
}

inline uint16_t EnterDefaultControl(long double& anchor)
{
    uint16_t saved;
    asm volatile("fnstcw %0" : "=m"(saved), "+t"(anchor) : : "memory");
    if (saved != DEFAULT_CONTROL_WORD) {
        const uint16_t defaults = DEFAULT_CONTROL_WORD;
        asm volatile("fldcw %1" : "+t"(anchor) : "m"(defaults) : "memory");
    }
    return saved;
}

// Puts the caller's control word back once `result` has been computed.
inline void LeaveDefaultControl(uint16_t saved, long double result)
{
    if (saved != DEFAULT_CONTROL_WORD)
        asm volatile("fldcw %1" : : "f"(result), "m"(saved) : "memory");
    else
        asm volatile("" : : "f"(result) : "memory");
}

inline void LeaveDefaultControl(uint16_t saved)
{
    if (saved != DEFAULT_CONTROL_WORD)
        asm volatile("fldcw %0" : : "m"(saved) : "memory");
}

// FNCLEX: clears the exception flags.
inline void ClearExceptions()
{
    asm volatile("fnclex" : : : "memory");
}

// FNSTSW: the status word, read after everything computed so far.
inline uint16_t StatusAfter(long double pending)
{
    uint16_t status;
    asm volatile("fnstsw %0" : "=a"(status) : "f"(pending) : "memory");
    return status;
}

inline uint16_t Status()
{
    uint16_t status;
    asm volatile("fnstsw %0" : "=a"(status) : : "memory");
    return status;
}

// FLDL2T: log2(10), rounded to nearest.
inline long double Log2Of10()
{
    long double r;
    asm volatile("fldl2t" : "=t"(r));
    return r;
}

// FLDLG2: log10(2), rounded to nearest.
inline long double Log10Of2()
{
    long double r;
    asm volatile("fldlg2" : "=t"(r));
    return r;
}

// FRNDINT: x rounded to an integer in the current rounding mode.
inline long double RoundToInteger(long double x)
{
    asm volatile("frndint" : "+t"(x));
    return x;
}

// F2XM1: 2^x - 1 for -1 <= x <= 1.
inline long double TwoToXMinusOne(long double x)
{
    asm volatile("f2xm1" : "+t"(x));
    return x;
}

// FSCALE: x times 2^trunc(power).
inline long double ScaleByPowerOfTwo(long double x, long double power)
{
    asm volatile("fscale" : "+t"(x) : "u"(power));
    return x;
}

// FYL2X: y times log2(x), rounded once.
inline long double YTimesLog2X(long double y, long double x)
{
    long double r;
    asm volatile("fyl2x" : "=t"(r) : "0"(x), "u"(y) : "st(1)");
    return r;
}

// FISTP m32: x converted to an integer in the current rounding mode
// (0x80000000 and the invalid flag when it does not fit).
inline int32_t StoreInteger(long double x)
{
    int32_t r;
    asm volatile("fistpl %0" : "=m"(r) : "t"(x) : "st");
    return r;
}

// FILD m64: loads a 64-bit integer, exactly.
inline long double LoadInteger64(int64_t n)
{
    long double r;
    asm volatile("fildll %1" : "=t"(r) : "m"(n));
    return r;
}

// FISTP m64: x converted to an integer in the current rounding mode
// (INT64_MIN and the invalid flag when it does not fit).
inline int64_t StoreInteger64(long double x)
{
    int64_t r;
    asm volatile("fistpll %0" : "=m"(r) : "t"(x) : "st");
    return r;
}

// FBLD: loads an 18-digit packed decimal integer.
inline long double LoadPacked(const PackedDecimal& packed)
{
    long double r;
    asm volatile("fbld %1" : "=t"(r) : "m"(packed));
    return r;
}

// FBSTP: stores x rounded to an integer as packed decimal (the invalid flag
// and the packed indefinite when it is not a number of at most 18 digits).
inline void StorePacked(long double x, PackedDecimal& packed)
{
    asm volatile("fbstp %0" : "=m"(packed) : "t"(x) : "st");
}

// x / y rounded once to the 64-bit significand, whatever the caller's
// control word.
inline long double ExtendedQuotient(long double x, long double y)
{
    const uint16_t saved = EnterDefaultControl(x);
    const long double quotient = x / y;
    LeaveDefaultControl(saved, quotient);
    return quotient;
}

// x * y rounded once to the 64-bit significand, whatever the caller's
// control word.
inline long double ExtendedProduct(long double x, long double y)
{
    const uint16_t saved = EnterDefaultControl(x);
    const long double product = x * y;
    LeaveDefaultControl(saved, product);
    return product;
}

// The double an extended result is held as. The store goes through memory so
// that no excess x87 precision survives into later uses of the value.
inline double StoredDouble(long double value)
{
    volatile double stored = static_cast<double>(value);
    return stored;
}

}  // namespace x87

#endif
