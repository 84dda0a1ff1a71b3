// TextToReal's steps, shared by the conversion Kelvix uses and by the
// packed-instruction reference it is checked against: the one-pass parse into
// a PackedDecimal and the single multiplication by a power of ten.
#ifndef KELVIX_NUMTEXT_TEXT_TO_REAL_STEPS_H
#define KELVIX_NUMTEXT_TEXT_TO_REAL_STEPS_H

#include <cstdint>
#include <cstring>

#include "numtext/numtext.h"
#include "numtext/packed_decimal.h"
#include "numtext/x87.h"

namespace numtext_detail {

constexpr int DIGIT_BUDGET = 19;  // the digit that brings it to 0 is refused
constexpr int DIGIT_PLACES = 18;  // places of the packed decimal integer
constexpr int32_t EXPONENT_LIMIT = 4931;

struct ParsedDecimal {
    PackedDecimal digits;  // the digits read, followed by zeros to 18 places
    int32_t scale;         // the power of ten the integer is multiplied by
};

inline bool IsDigit(char c)
{
    return static_cast<unsigned char>(c - '0') <= 9;
}

// Shifts one more digit into a 72-bit packed decimal register (high, low).
inline void PushDigit(uint32_t& high, uint64_t& low, char c)
{
    high = (high << 4) | static_cast<uint32_t>(low >> 60);
    low = (low << 4) | static_cast<uint64_t>(c - '0');
}

// Reads "[spaces][sign]digits[.digits][e[sign]digits]" in one pass; any other
// text fails. The k-th digit read takes the place of 10^(18-k). A 19th digit
// fails whatever follows it, so the count is checked once, after the digits.
inline bool ParseDecimal(const char* p, ParsedDecimal& parsed)
{
    while (*p == ' ')
        ++p;
    uint8_t sign = 0;
    if (*p == '-') {
        sign = PACKED_NEGATIVE;
        ++p;
    } else if (*p == '+') {
        ++p;
    }

    uint32_t high = 0;
    uint64_t low = 0;
    const char* first = p;
    while (IsDigit(*p))
        PushDigit(high, low, *p++);
    const int integerDigits = static_cast<int>(p - first);
    int digits = integerDigits;
    if (*p == '.') {
        first = ++p;
        while (IsDigit(*p))
            PushDigit(high, low, *p++);
        digits += static_cast<int>(p - first);
    }
    if (digits == 0 || digits >= DIGIT_BUDGET)
        return false;

    int32_t exponent = 0;
    if (*p == 'e' || *p == 'E') {
        ++p;
        const bool negative = *p == '-';
        if (*p == '+' || *p == '-')
            ++p;
        if (*p == '\0')
            return false;
        for (; *p != '\0'; ++p) {
            if (!IsDigit(*p))
                return false;
            exponent = exponent * 10 + (*p - '0');
            if (exponent > EXPONENT_LIMIT)
                return false;
        }
        if (negative)
            exponent = -exponent;
    } else if (*p != '\0') {
        return false;
    }

    // Move the digits up to the top places: the 18-digit integer N.
    const int shift = 4 * (DIGIT_PLACES - digits);
    if (shift >= 64) {
        high = static_cast<uint32_t>(low << (shift - 64));
        low = 0;
    } else if (shift > 0) {
        high = static_cast<uint32_t>((static_cast<uint64_t>(high) << shift) | (low >> (64 - shift)));
        low <<= shift;
    }
    std::memcpy(parsed.digits.bytes, &low, 8);
    parsed.digits.bytes[8] = static_cast<uint8_t>(high);
    parsed.digits.bytes[9] = sign;
    parsed.scale = exponent - (DIGIT_PLACES - integerDigits);
    return true;
}

// The whole conversion; false when the text is not a number. Path says how
// the packed integer reaches the x87 unit and where the power of ten comes from.
template <typename Path>
inline bool ConvertText(const char* text, long double& result)
{
    if (text == nullptr)
        return false;
    ParsedDecimal parsed;
    if (!ParseDecimal(text, parsed))
        return false;
    const uint16_t saved = x87::EnterDefaultControl(parsed.scale);
    result = Path::Load(parsed.digits) * Path::Power(parsed.scale);
    x87::LeaveDefaultControl(saved, result);
    return true;
}

}  // namespace numtext_detail

#endif
