// Test helpers for looking at extended and double values bit by bit, and
// for reading and setting the x87 control word.
#ifndef KELVIX_TESTS_NUMTEXT_EXTENDED_BITS_H
#define KELVIX_TESTS_NUMTEXT_EXTENDED_BITS_H

#include <cstdint>
#include <cstring>
#include <string>

// The 10 significant bytes of an extended real, as hex from the top byte down.
inline std::string ExtendedHex(long double x)
{
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &x, 10);
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (int i = 9; i >= 0; --i) {
        text += hex[bytes[i] >> 4];
        text += hex[bytes[i] & 15];
    }
    return text;
}

inline uint64_t DoubleBits(double x)
{
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// The 64-bit significand of an extended real.
inline uint64_t Significand(long double x)
{
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// The x87 control word, read and set directly.
inline uint16_t ControlWord()
{
    uint16_t word;
    asm volatile("fnstcw %0" : "=m"(word));
    return word;
}

inline void SetControlWord(uint16_t word)
{
    asm volatile("fldcw %0" : : "m"(word));
}

#endif
