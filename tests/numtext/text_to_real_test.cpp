// TextToReal: the accepted grammar, the values it yields (doubles exactly,
// extended results by their bits) and the texts it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "numtext/numtext.h"
#include "tests/numtext/extended_bits.h"

namespace {

struct DoubleCase {
    const char* text;
    double expected;  // as the callers keep it
};

const DoubleCase kDoubleCases[] = {
    {"12.5", 12.5},
    {".5", 0.5},
    {"5.", 5.0},
    {"-.5", -0.5},
    {"+7", 7.0},
    {"12", 12.0},  // two digits: the top byte of the packed integer alone
    {"   -3.5e-2", -0.035},
    {"1E+2", 100.0},
    {"1.e5", 100000.0},
    {"1e-0", 1.0},
    {"0", 0.0},
    {"-0", -0.0},
    {"000000000000000001", 1.0},
    {"123456789012345678", 123456789012345680.0},
    {"12345678901234567.8", 12345678901234568.0},
    {"123456789012345678.", 123456789012345680.0},
    {"1e00004931", std::numeric_limits<double>::infinity()},
    {"1e4931", std::numeric_limits<double>::infinity()},
    {"99e4931", std::numeric_limits<double>::infinity()},
    {"-99e4931", -std::numeric_limits<double>::infinity()},
    {"1e-4931", 0.0},
    // One unit in the last place above the double nearest to 59770.3305.
    {"59770.3305", 59770.330500000004},
};

TEST(TextToReal, YieldsTheDoubleTheCallersKeep)
{
    for (const DoubleCase& c : kDoubleCases) {
        const std::optional<long double> value = TextToRealValue(c.text);
        ASSERT_TRUE(value.has_value()) << c.text;
        EXPECT_EQ(DoubleBits(static_cast<double>(*value)), DoubleBits(c.expected))
            << c.text << " gave " << static_cast<double>(*value);
    }
}

TEST(TextToReal, ExtendedResults)
{
    // s = 0: the 18 digits load exactly and are multiplied by exactly 1.
    const long double exact = 123456789012345678.0L;
    EXPECT_EQ(ExtendedHex(*TextToRealValue("123456789012345678")), ExtendedHex(exact));
    EXPECT_EQ(ExtendedHex(*TextToRealValue("123456789012345678.")), ExtendedHex(exact));

    // "1" is 10^17 times PowerOfTen(-17): a few units of the last place above 1.
    const long double one = *TextToRealValue("1");
    EXPECT_EQ(ExtendedHex(one).substr(0, 4), "3fff");
    const uint64_t unitsAbove = Significand(one) - Significand(1.0L);
    EXPECT_GE(unitsAbove, 1u);
    EXPECT_LE(unitsAbove, 8u);

    const long double huge = *TextToRealValue("1e4931");
    EXPECT_TRUE(std::isfinite(huge));
    EXPECT_NEAR(static_cast<double>(huge / 1e4931L), 1.0, 1e-15);

    // 10^17 times a denormal PowerOfTen(-4948): tiny, and only roughly 10^-4931.
    const long double tiny = *TextToRealValue("1e-4931");
    EXPECT_GT(tiny, 0.0L);
    EXPECT_LT(tiny, 1e-4930L);

    EXPECT_EQ(*TextToRealValue("99e4931"), std::numeric_limits<long double>::infinity());
}

const char* const kRefusedTexts[] = {
    // nothing but spaces
    "",
    "   ",
    // no digit before the end or the exponent
    ".",
    "+",
    "-",
    "-.",
    "e5",
    ".e5",
    "+e1",
    // a 19th digit, leading zeros and zeros after the point included
    "1234567890123456789",
    "0.000000000000000001",
    "0000000000000000001",
    "123456789012345678.0",
    // a second point
    "1.2.3",
    "1..2",
    // anything but spaces, one leading sign, digits, one point and the exponent
    "1 ",
    "1,5",
    "--1",
    "+-1",
    "- 1",
    "0x10",
    "1a",
    "\t1",
    "\r\n1",
    "1\n",
    "1-",
    "1e5e5",
    "inf",
    "nan",
    // an exponent without digits or with any other character
    "1e",
    "1e+",
    "1E-",
    "1e5.5",
    "1e 5",
    "1e+-5",
    "1e5 ",
    "1e.5",
    // an exponent beyond 4931
    "1e4932",
    "1e-4932",
    "1e00004932",
    "1e99999999999",
};

TEST(TextToReal, RefusesAndLeavesTheDestinationAlone)
{
    for (const char* text : kRefusedTexts) {
        EXPECT_FALSE(TextToRealValue(text).has_value()) << '"' << text << '"';
        unsigned char destination[16];
        std::memset(destination, 0xAA, sizeof destination);
        EXPECT_EQ(TextToReal(text, destination, 0), 0u) << '"' << text << '"';
        for (unsigned char byte : destination)
            ASSERT_EQ(byte, 0xAA) << '"' << text << '"';
    }
    EXPECT_FALSE(TextToRealValue(nullptr).has_value());
}

TEST(TextToReal, PointerFormStoresTenBytes)
{
    unsigned char destination[16];
    std::memset(destination, 0xAA, sizeof destination);
    // Bits other than TTR_RETURN_VALUE are ignored.
    ASSERT_NE(TextToReal("-107.25", destination, ~TTR_RETURN_VALUE), 0u);
    long double stored = 0.0L;
    std::memcpy(&stored, destination, 10);
    EXPECT_EQ(ExtendedHex(stored), ExtendedHex(*TextToRealValue("-107.25")));
    for (int i = 10; i < 16; ++i)
        EXPECT_EQ(destination[i], 0xAA);

    // With TTR_RETURN_VALUE the destination is ignored and may be null;
    // without it there is nowhere to store.
    EXPECT_NE(TextToReal("1.5", nullptr, TTR_RETURN_VALUE), 0u);
    EXPECT_EQ(TextToReal("1.5", nullptr, 0), 0u);
    std::memset(destination, 0xAA, sizeof destination);
    EXPECT_NE(TextToReal("1.5", destination, TTR_RETURN_VALUE), 0u);
    EXPECT_EQ(destination[0], 0xAA);
}

}  // namespace
