// TextToReal: decimal text to an extended real. The digits go into an
// 18-digit packed decimal integer, which is loaded with FBLD and multiplied
// once by PowerOfTen of the scale, rounding once to extended precision.
#include <cstring>

#include "numtext/numtext.h"
#include "numtext/power_of_ten.h"

namespace {

constexpr int DIGIT_BUDGET = 19;        // the digit that brings it to 0 is refused
constexpr int DIGIT_PLACES = 18;        // places of the packed decimal integer
constexpr int32_t EXPONENT_LIMIT = 4931;
constexpr uint8_t PACKED_NEGATIVE = 0x80;

struct ParsedDecimal {
    PackedDecimal digits;  // the digits read, followed by zeros to 18 places
    int32_t scale;         // the power of ten the integer is multiplied by
};

inline bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads "[spaces][sign]digits[.digits][e[sign]digits]" in one pass; any other
// text fails. The k-th digit read takes the place of 10^(18-k).
bool ParseDecimal(const char* p, ParsedDecimal& parsed)
{
    PackedDecimal& packed = parsed.digits;
    std::memset(&packed, 0, sizeof packed);
    while (*p == ' ')
        ++p;
    if (*p == '\0')
        return false;
    if (*p == '-') {
        packed.bytes[9] = PACKED_NEGATIVE;
        ++p;
    } else if (*p == '+') {
        ++p;
    }

    int budget = DIGIT_BUDGET;
    int integerDigits = 0;
    bool pointSeen = false;
    int place = DIGIT_PLACES - 1;
    for (;; ++p) {
        const char c = *p;
        if (IsDigit(c)) {
            if (--budget == 0)
                return false;
            integerDigits += pointSeen ? 0 : 1;
            packed.bytes[place >> 1] |= static_cast<uint8_t>((c - '0') << ((place & 1) * 4));
            --place;
        } else if (c == '.') {
            if (pointSeen)
                return false;
            pointSeen = true;
        } else if (c == 'e' || c == 'E' || c == '\0') {
            if (budget == DIGIT_BUDGET)
                return false;  // no digit before the end or the exponent
            break;
        } else {
            return false;
        }
    }

    int32_t exponent = 0;
    if (*p != '\0') {
        ++p;  // past the "e"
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
    }
    parsed.scale = exponent - (DIGIT_PLACES - integerDigits);
    return true;
}

// The whole conversion; false when the text is not a number.
bool Convert(const char* text, long double& result)
{
    if (text == nullptr)
        return false;
    ParsedDecimal parsed;
    if (!ParseDecimal(text, parsed))
        return false;
    const uint16_t saved = x87::EnterDefaultControl(parsed.scale);
    result = x87::LoadPacked(parsed.digits) *
             numtext_detail::PowerOfTenUnderDefaultControl(parsed.scale);
    x87::LeaveDefaultControl(saved, result);
    return true;
}

}  // namespace

uint32_t TextToReal(const char* text, void* destination, uint32_t flags)
{
    const bool returnValue = (flags & TTR_RETURN_VALUE) != 0;
    if (!returnValue && destination == nullptr)
        return 0;
    long double value;
    if (!Convert(text, value))
        return 0;
    if (!returnValue)
        std::memcpy(destination, &value, 10);
    return 1;
}

std::optional<long double> TextToRealValue(const char* text)
{
    long double value;
    if (!Convert(text, value))
        return std::nullopt;
    return value;
}
