// RealToText: the texts it writes for the forms and flags the program uses,
// the rounding carry, and the failures that leave the destination alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "numtext/numtext.h"

namespace {

constexpr uint32_t VALUE = RTT_SOURCE_VALUE | RTT_DECIMALS_BY_VALUE;  // 0x801
constexpr uint32_t SCIENTIFIC = VALUE | RTT_SCIENTIFIC;
constexpr char CANARY = '#';

struct TextCase {
    long double value;
    int32_t decimals;
    uint32_t flags;
    const char* expected;
};

const TextCase kTextCases[] = {
    {0.8123, 6, VALUE, " 0.812300"},
    {107.25, 6, VALUE, " 107.250000"},
    {1.0, 6, VALUE, " 1.000000"},
    // zero: no sign, no point, whatever the decimals and flags
    {0.0, 0, VALUE, "0"},
    {0.0, 15, VALUE, "0"},
    {-0.0, 2, VALUE, "0"},
    {0.0, 3, SCIENTIFIC, "0"},
    // decimals are cut, not rounded
    {1234.5678, 2, VALUE, " 1234.56"},
    {-1234.5678, 2, VALUE, "-1234.56"},
    {0.129, 2, VALUE, " 0.12"},
    {0.01, 2, VALUE, " 0.01"},
    {0.05, 1, VALUE, " 0."},
    {0.001, 2, VALUE, " 0."},
    {0.5, 0, VALUE, " 0."},
    {-0.5, 0, VALUE, "-0."},
    {12.9, 0, VALUE, " 12"},
    {7.0, 1, VALUE, " 7.0"},
    {0.000123, 6, VALUE, " 0.000123"},
    {0.00001234, 6, VALUE, " 0.000012"},
    {99.995, 2, VALUE, " 99.99"},
    {2.0 / 3.0, 2, VALUE, " 0.66"},
    {2.0 / 3.0, 15, VALUE, " 0.666666666666666"},
    {0.1, 15, VALUE, " 0.100000000000000"},
    {1e-10, 15, VALUE, " 0.000000000100000"},
    {-2.5e-7, 2, VALUE, "-0."},
    // at most 16 significant digits; decimals brought into 0..15
    {107.25, 15, VALUE, " 107.2500000000000"},
    {107.25, 16, VALUE, " 107.2500000000000"},
    {107.25, 1000, VALUE, " 107.2500000000000"},
    {123.456, -3, VALUE, " 123"},
    {123.456, -3, SCIENTIFIC, " 1.E+0002"},
    {123456789012345.6, 4, VALUE, " 123456789012345.6"},
    {1e15, 2, VALUE, " 1000000000000000"},
    {9999999999999998.0, 2, VALUE, " 9999999999999998"},
    // scientific from 10^16 up, with a four-digit exponent
    {1e16, 2, VALUE, " 1.00E+0016"},
    {1e20, 0, VALUE, " 1.E+0020"},
    {1e20, 1, VALUE, " 1.0E+0020"},
    {1e20, 2, VALUE, " 1.00E+0020"},
    {123456789012345680.0, 2, VALUE, " 1.23E+0017"},
    {std::numeric_limits<double>::max(), 6, VALUE, " 1.797693E+0308"},
    {std::numeric_limits<double>::denorm_min(), 6, VALUE, " 0."},
    {std::numeric_limits<double>::denorm_min(), 6, SCIENTIFIC, " 4.940656E-0324"},
    {1.0, 6, SCIENTIFIC, " 1.000000E+0000"},
    {0.001234, 3, SCIENTIFIC, " 1.234E-0003"},
    {123.0, 0, SCIENTIFIC, " 1.E+0002"},
    {-0.00005, 2, SCIENTIFIC, "-5.00E-0005"},
    {1e100, 15, SCIENTIFIC, " 1.000000000000000E+0100"},
    {-1e-300, 15, SCIENTIFIC, "-1.000000000000000E-0300"},
    // more than 15 decimals count as 15: 16 significant digits, in either form
    {2.0 / 3.0, 16, SCIENTIFIC, " 6.666666666666666E-0001"},
    {123456789012345680.0, 1000, VALUE, " 1.234567890123457E+0017"},
    {0.1, 16, VALUE, " 0.100000000000000"},
    // rounding carry: S rounds up to 10^16 and is shown as 10^15 at e + 1
    {1e-6, 15, VALUE, " 0.000001000000000"},
    {1e-7, 15, VALUE, " 0.000000100000000"},
    {1e24, 6, VALUE, " 1.000000E+0024"},
    {9999999999999999.5L, 0, VALUE, " 1.E+0016"},
    {0.00099999999999999999999L, 6, VALUE, " 0.001000"},
    // just above 0.001, with a logarithm of -3 or a hair above
    {std::nextafter(0.001L, 1.0L), 6, VALUE, " 0.001000"},
    // just below 10^-4907, with a logarithm that rounds up to -4907 here: S
    // comes out below 10^15 and is taken ten times as large at e - 1
    {std::nextafter(1e-4907L, 0.0L), 6, SCIENTIFIC, " 9.999999E-4908"},
    // the extended range, through the value form
    {std::numeric_limits<long double>::max(), 6, VALUE, " 1.189731E+4932"},
    {1.234567e-4900L, 3, SCIENTIFIC, " 1.234E-4900"},
};

// Calls the value form into a canary-filled buffer; checks that nothing is
// written past the NUL and that the text fits the 25-byte destination.
std::string Format(long double value, int32_t decimals, uint32_t flags)
{
    char buffer[64];
    std::memset(buffer, CANARY, sizeof buffer);
    if (RealToText(value, decimals, buffer, flags) == 0) {
        for (char c : buffer)
            EXPECT_EQ(c, CANARY) << "a failure wrote to the destination";
        return "(failure)";
    }
    const size_t length = strnlen(buffer, sizeof buffer);
    EXPECT_LT(length, static_cast<size_t>(REAL_TEXT_CAPACITY));
    for (size_t i = length + 1; i < sizeof buffer; ++i)
        EXPECT_EQ(buffer[i], CANARY) << "written past the NUL";
    return std::string(buffer, length);
}

TEST(RealToText, WritesTheExpectedTexts)
{
    for (const TextCase& c : kTextCases) {
        EXPECT_EQ(Format(c.value, c.decimals, c.flags), c.expected)
            << c.value << " with " << c.decimals << " decimals, flags 0x" << std::hex << c.flags;
    }
}

TEST(RealToText, ExactPowersOfTenKeepTheirDigits)
{
    // Whatever the logarithm of 10^k evaluates to, the text is 1 and k zeros.
    long double power = 1.0L;
    for (int k = 0; k <= 22; ++k, power *= 10.0L) {
        const std::string regular = k <= 15 ? " 1" + std::string(k, '0') : "";
        char exponent[8];
        std::snprintf(exponent, sizeof exponent, "%04d", k);
        if (k <= 15) {
            EXPECT_EQ(Format(power, 0, VALUE), regular) << k;
        }
        EXPECT_EQ(Format(power, 2, SCIENTIFIC), std::string(" 1.00E+") + exponent) << k;
        EXPECT_EQ(Format(1.0L / power, 2, SCIENTIFIC), std::string(k == 0 ? " 1.00E+" : " 1.00E-") + exponent) << k;
    }
}

TEST(RealToText, Failures)
{
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const long double infinity = std::numeric_limits<long double>::infinity();
    const struct {
        long double value;
        uint32_t flags;
    } failures[] = {
        {nan, VALUE},
        {-nan, SCIENTIFIC},
        {infinity, VALUE},
        {-infinity, SCIENTIFIC},
        {1e-4918L, VALUE},  // below 10^-4917
        {std::numeric_limits<long double>::denorm_min(), SCIENTIFIC},
        {1.0L, RTT_DECIMALS_BY_VALUE},  // no source bit
        {0.0L, RTT_SCIENTIFIC | RTT_DECIMALS_BY_REF},
        {1.0L, 0},
    };
    for (const auto& f : failures)
        EXPECT_EQ(Format(f.value, 6, f.flags), "(failure)")
            << static_cast<double>(f.value) << " flags 0x" << std::hex << f.flags;
    EXPECT_EQ(RealToText(1.0L, 2, nullptr, VALUE), 0u);
}

TEST(RealToText, GeneralForm)
{
    // A bare 10-byte extended source; decimals by value or behind a pointer.
    unsigned char extended[10];
    const long double value = 2.5L;
    std::memcpy(extended, &value, 10);
    const int32_t three = 3;
    char text[32];
    ASSERT_NE(RealToText(extended, &three, 0, text, RTT_SOURCE_EXTENDED | RTT_DECIMALS_BY_REF), 0u);
    EXPECT_STREQ(text, " 2.500");
    ASSERT_NE(RealToText(extended, nullptr, 1, text, RTT_SOURCE_EXTENDED), 0u);
    EXPECT_STREQ(text, " 2.5");
    // RTT_SOURCE_VALUE takes precedence; the source is still only read.
    ASSERT_NE(RealToText(&value, nullptr, 2, text, RTT_SOURCE_VALUE | RTT_SOURCE_EXTENDED), 0u);
    EXPECT_STREQ(text, " 2.50");
    EXPECT_EQ(value, 2.5L);

    std::memset(text, CANARY, sizeof text);
    EXPECT_EQ(RealToText(extended, nullptr, 1, text, RTT_DECIMALS_BY_VALUE), 0u);
    EXPECT_EQ(RealToText(extended, nullptr, 1, text, RTT_SOURCE_EXTENDED | RTT_DECIMALS_BY_REF), 0u);
    EXPECT_EQ(RealToText(nullptr, &three, 1, text, RTT_SOURCE_EXTENDED), 0u);
    // An unsupported extended encoding (an unnormal: integer bit clear) is no value.
    const unsigned char unnormal[10] = {0, 0, 0, 0, 0, 0, 0, 0x40, 0xFF, 0x3F};
    EXPECT_EQ(RealToText(unnormal, nullptr, 1, text, RTT_SOURCE_EXTENDED), 0u);
    EXPECT_EQ(text[0], CANARY);
}

// Every text reads back with TextToReal to within one unit of its last digit
// shown, or of the 16th significant digit when that is coarser.
TEST(RealToText, TextsReadBack)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-300, 300);
    std::uniform_int_distribution<int> decimals(0, 15);
    for (int i = 0; i < 4000; ++i) {
        const double x = (i & 1 ? -1 : 1) * mantissa(random) * std::pow(10.0, exponent(random));
        const int32_t d = decimals(random);
        const bool scientific = (i & 2) != 0;
        char text[32];
        ASSERT_NE(RealToText(x, d, text, scientific ? SCIENTIFIC : VALUE), 0u) << x;
        const std::optional<long double> back = TextToRealValue(text);
        ASSERT_TRUE(back.has_value()) << text;
        const int e = static_cast<int>(std::floor(std::log10(std::fabs(x))));
        const int lastShown = scientific || e > 15 ? e - d : -std::min(d, 15 - e);
        const long double unit = std::pow(10.0L, std::max(lastShown, e - 15));
        EXPECT_LE(std::fabs(*back - x), unit * 1.0000001L) << x << " -> " << text;
    }
}

}  // namespace
