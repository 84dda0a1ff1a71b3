// Numbers from numtext's scientific form (16 significant digits and the
// exponent), rounded on those digits and written plainly: the same digits
// the main window's texts come from, and no second conversion.
#include "ui/history/chart_numbers.h"

#include "numtext/numtext.h"

namespace ui {
namespace {

constexpr uint32_t DIGITS = 16;
constexpr uint32_t MOST_DECIMALS = 15;
constexpr int32_t PLAIN_LIMIT = 24;  // places beyond this either side: scientific

// 0.d[0]d[1]... x 10^(exponent + 1): d[0] is the digit of 10^exponent.
struct Decimal {
    bool negative = false;
    bool zero = true;
    char d[DIGITS + 1] = {};  // one more for a carry into a new first digit
    int32_t count = 0;        // digits in d
    int32_t exponent = 0;
};

// Appends to a text, always NUL-terminated, never past its end.
struct Out {
    NumberText& text;
    size_t length = 0;
    void Put(char c)
    {
        if (length + 1 < NUMBER_TEXT_CAPACITY)
            text[length++] = c;
        text[length] = '\0';
    }
    void Put(const char* piece)
    {
        while (*piece)
            Put(*piece++);
    }
};

// The digits of value; false when numtext cannot write it (not finite).
bool ReadDecimal(long double value, Decimal* decimal, char (&scientific)[REAL_TEXT_CAPACITY + 8])
{
    if (!RealToText(value, MOST_DECIMALS, scientific, RTT_SOURCE_VALUE | RTT_DECIMALS_BY_VALUE | RTT_SCIENTIFIC))
        return false;
    if (scientific[0] == '0') {  // zero of either sign
        *decimal = Decimal{};
        return true;
    }
    // " 1.713390000000000E+0002": sign, D1, '.', D2..D16, 'E', sign, four digits.
    decimal->negative = scientific[0] == '-';
    decimal->zero = false;
    decimal->count = DIGITS;
    decimal->d[0] = scientific[1];
    for (uint32_t i = 1; i < DIGITS; ++i)
        decimal->d[i] = scientific[2 + i];
    const char* e = scientific + 2 + DIGITS;
    const int32_t magnitude = (e[2] - '0') * 1000 + (e[3] - '0') * 100 + (e[4] - '0') * 10 + (e[5] - '0');
    decimal->exponent = e[1] == '-' ? -magnitude : magnitude;
    return true;
}

// Keeps the digits of the places down to `place`, rounding half away from
// zero on the next digit.
void RoundAt(Decimal* decimal, int32_t place)
{
    if (decimal->zero)
        return;
    const int32_t keep = decimal->exponent - place + 1;  // digits kept
    if (keep >= decimal->count)
        return;
    const bool up = keep >= 0 && decimal->d[keep] >= '5';
    if (keep <= 0) {
        // Below the first digit's place: 0, or 1 at `place` when it rounds up.
        decimal->zero = !(keep == 0 && up);
        decimal->count = 1;
        decimal->d[0] = '1';
        decimal->exponent = place;
        return;
    }
    decimal->count = keep;
    int32_t i = keep - 1;
    for (; up && i >= 0; --i) {
        if (decimal->d[i] != '9') {
            ++decimal->d[i];
            break;
        }
        decimal->d[i] = '0';
    }
    if (up && i < 0) {  // 9.99 to 10.0: a new first digit
        for (int32_t j = decimal->count; j > 0; --j)
            decimal->d[j] = decimal->d[j - 1];
        decimal->d[0] = '1';
        ++decimal->exponent;
    }
}

// The decimal written plainly down to `place` (places below 0 are decimals).
void WritePlain(const Decimal& decimal, int32_t place, bool trim, NumberText& text)
{
    Out out{text};
    text[0] = '\0';
    if (decimal.negative && !decimal.zero)
        out.Put('-');
    const int32_t top = decimal.zero || decimal.exponent < 0 ? 0 : decimal.exponent;
    int32_t last = place < 0 ? place : 0;
    if (trim) {
        while (last < 0) {
            const int32_t index = decimal.exponent - last;
            if (!decimal.zero && index >= 0 && index < decimal.count && decimal.d[index] != '0')
                break;
            ++last;
        }
    }
    for (int32_t at = top; at >= last; --at) {
        const int32_t index = decimal.exponent - at;
        const bool known = !decimal.zero && index >= 0 && index < decimal.count;
        out.Put(known ? decimal.d[index] : '0');
        if (at == 0 && last < 0)
            out.Put('.');
    }
}

// value written with its digits rounded at `place`; in numtext's scientific
// form where the plain one would be too long.
void Compose(long double value, bool significant, int32_t places, bool trim, NumberText& text)
{
    Decimal decimal;
    char scientific[REAL_TEXT_CAPACITY + 8];
    text[0] = '\0';
    if (!ReadDecimal(value, &decimal, scientific))
        return;
    // Zero has no significant digit to count from: "0".
    const int32_t place = significant ? (decimal.zero ? 0 : decimal.exponent - places + 1) : -places;
    if (!decimal.zero && (decimal.exponent > PLAIN_LIMIT || place < -PLAIN_LIMIT)) {
        Out{text}.Put(scientific[0] == ' ' ? scientific + 1 : scientific);
        return;
    }
    const int32_t exponent = decimal.exponent;
    RoundAt(&decimal, place);
    // A carry into a new first digit shows one significant digit more.
    const int32_t shown = significant && decimal.exponent > exponent ? place + 1 : place;
    WritePlain(decimal, shown, trim, text);
}

// Inserts "," between every three digits of the whole part (not into a
// scientific form, nor where it would not fit).
void Group(NumberText& text)
{
    size_t length = 0;
    while (text[length]) {
        if (text[length] == 'E')
            return;
        ++length;
    }
    const size_t start = text[0] == '-' ? 1 : 0;
    size_t digits = start;
    while (text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    const size_t commas = digits > start ? (digits - start - 1) / 3 : 0;
    if (length + commas + 1 > NUMBER_TEXT_CAPACITY)
        return;
    NumberText grouped = "";
    Out out{grouped};
    for (size_t i = 0; i < length; ++i) {
        out.Put(text[i]);
        const size_t after = digits - i - 1;  // whole-part digits still to come
        if (i >= start && i < digits && after > 0 && after % 3 == 0)
            out.Put(',');
    }
    for (size_t i = 0; i <= out.length; ++i)
        text[i] = grouped[i];
}

}  // namespace

void ComposeSignificant(long double value, uint32_t digits, bool trim, NumberText& text)
{
    Compose(value, true, static_cast<int32_t>(digits < DIGITS ? digits : DIGITS), trim, text);
}

void ComposeRounded(long double value, uint32_t decimals, NumberText& text)
{
    Compose(value, false, static_cast<int32_t>(decimals < MOST_DECIMALS ? decimals : MOST_DECIMALS), false, text);
}

uint32_t SignificantDecimals(long double value, uint32_t digits)
{
    Decimal decimal;
    char scientific[REAL_TEXT_CAPACITY + 8];
    if (!ReadDecimal(value, &decimal, scientific) || decimal.zero)
        return 0;
    const int32_t exponent = decimal.exponent;
    const int32_t place = exponent - static_cast<int32_t>(digits) + 1;
    RoundAt(&decimal, place);
    const int32_t shown = decimal.exponent > exponent ? place + 1 : place;
    return shown < 0 ? static_cast<uint32_t>(-shown) : 0;
}

void ComposeAmount(long double amount, uint32_t decimals, bool trim, NumberText& text)
{
    char real[REAL_TEXT_CAPACITY + 8];
    const int32_t places = static_cast<int32_t>(trim || decimals > MOST_DECIMALS ? MOST_DECIMALS : decimals);
    text[0] = '\0';
    if (!RealToText(amount, places, real, RTT_SOURCE_VALUE | RTT_DECIMALS_BY_VALUE))
        return;
    Out out{text};
    out.Put(real[0] == ' ' ? real + 1 : real);
    bool point = false;
    for (size_t i = 0; i < out.length; ++i)
        point = point || text[i] == '.';
    if (trim && point && text[0] != '\0') {
        size_t end = out.length;
        while (end > 0 && text[end - 1] == '0')
            --end;
        if (end > 0 && text[end - 1] == '.')
            --end;
        text[end] = '\0';
    }
    Group(text);
}

}  // namespace ui
