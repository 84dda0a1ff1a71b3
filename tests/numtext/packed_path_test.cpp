// The conversions Kelvix uses against the packed-instruction reference
// (FBLD, FBSTP, the power of ten computed on every call): every result must be
// the same bits, for values of every class and for a million random texts and values.
// The reference runs the very parse, scaling and text steps of the code under
// test (text_to_real_steps.h, real_to_text_steps.h) with its own Path, so this
// checks only what the two Paths do differently: the packed integer's way into
// and out of the x87 unit, the power of ten, the floor of the logarithm and the
// invalid flag. A fault in a shared step gives both sides the same wrong
// result; the fixed tables of text_to_real_test.cpp and real_to_text_test.cpp
// are what pin each of those steps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "numtext/numtext.h"
#include "numtext/packed_oracle.h"
#include "numtext/paths.h"
#include "tests/numtext/extended_bits.h"

namespace {

using Path = numtext_detail::IntegerPath;

constexpr uint32_t VALUE = RTT_SOURCE_VALUE | RTT_DECIMALS_BY_VALUE;
constexpr int RANDOM_COUNT = 1000000;

long double Extended(uint64_t significand, uint16_t signAndExponent)
{
    long double x = 0.0L;
    std::memcpy(&x, &significand, 8);
    std::memcpy(reinterpret_cast<unsigned char*>(&x) + 8, &signAndExponent, 2);
    return x;
}

// One of every class the conversions meet: zeros, denormals and pseudo-denormals,
// normals at the exponent limits, the 16-, 18- and 19-digit boundaries and the
// halves around them, infinities, NaNs and the encodings the unit refuses.
std::vector<long double> ValuesOfEveryClass()
{
    const long double inf = std::numeric_limits<long double>::infinity();
    std::vector<long double> values = {
        0.0L,
        -0.0L,
        0.3L,
        0.5L,
        1.5L,
        2.5L,
        3.5L,
        1.0L,
        7.0L,
        Extended(1, 0),
        Extended(0x7FFFFFFFFFFFFFFF, 0),  // denormals
        Extended(0x8000000000000001, 0),  // pseudo-denormal
        std::numeric_limits<long double>::min(),
        std::numeric_limits<long double>::max(),
        1e15L - 0.5L,
        1e15L,
        1e16L - 1.5L,
        1e16L - 0.5L,
        1e16L,
        1e16L + 0.5L,
        1e17L,
        1e18L - 1.0L,
        1e18L - 0.5L,
        999999999999999998.5L,
        1e18L,
        1e18L + 1.0L,
        1e19L,
        9223372036854775807.0L,
        9223372036854775808.0L,
        18446744073709551615.0L,
        1e-4917L,
        1e-4918L,
        1e4932L,
        1e24L,
        1e-6L,
        0.001L,
        59770.3305,
        123456789012345.6,
        inf,
        std::numeric_limits<long double>::quiet_NaN(),
        std::numeric_limits<long double>::signaling_NaN(),
        Extended(0x4000000000000000, 0x3FFF),  // unnormal
        Extended(0, 0x7FFF),                   // pseudo-infinity
        Extended(0x4000000000000001, 0x7FFF),  // pseudo-NaN
    };
    const size_t count = values.size();
    for (size_t i = 0; i < count; ++i)
        values.push_back(-values[i]);
    return values;
}

// A random 80-bit pattern; the exponent mostly within reach of 10^±40.
long double RandomExtended(std::mt19937_64& random)
{
    const uint64_t bits = random();
    uint16_t top = static_cast<uint16_t>(random());
    if (top & 0x4000)
        top = static_cast<uint16_t>((top & 0x8000) | (0x3FFF - 140 + (random() % 280)));
    return Extended(bits, top);
}

double RandomDouble(std::mt19937_64& random)
{
    const uint64_t bits = random();
    double x;
    std::memcpy(&x, &bits, 8);
    return x;
}

PackedDecimal RandomPacked(std::mt19937_64& random)
{
    PackedDecimal packed{};
    for (int i = 0; i < 9; ++i) {
        const unsigned pair = random() % 100;
        packed.bytes[i] = static_cast<uint8_t>((pair / 10) << 4 | pair % 10);
    }
    packed.bytes[9] = random() & 1 ? 0x80 : 0x00;
    return packed;
}

TEST(PackedPath, LoadsTheSameValues)
{
    std::vector<PackedDecimal> cases = {
        {{0}},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80}},  // zero, negative zero
        {{0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x00}},
        {{0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x99, 0x80}},
        {{0x78, 0x56, 0x34, 0x12, 0x90, 0x78, 0x56, 0x34, 0x12, 0x00}},
    };
    for (int place = 0; place < 18; ++place) {  // every digit place alone
        PackedDecimal one{};
        one.bytes[place / 2] = static_cast<uint8_t>(place % 2 ? 0x10 : 0x01);
        cases.push_back(one);
    }
    std::mt19937_64 random(16);
    for (int i = 0; i < 100000; ++i)
        cases.push_back(RandomPacked(random));
    const uint16_t original = ControlWord();
    SetControlWord(x87::DEFAULT_CONTROL_WORD);
    for (const PackedDecimal& packed : cases) {
        const long double expected = numtext_oracle::LoadPacked(packed);
        ASSERT_EQ(ExtendedHex(Path::Load(packed)), ExtendedHex(expected));
    }
    SetControlWord(original);
}

// The store rounds in the control word's mode and refuses what is no integer
// of at most 18 digits, exactly as FBSTP does, in all four rounding modes.
TEST(PackedPath, StoresTheSameDigitsInEveryRoundingMode)
{
    std::vector<long double> values = ValuesOfEveryClass();
    std::mt19937_64 random(17);
    for (int i = 0; i < 50000; ++i) {
        const long double x = RandomExtended(random);
        values.push_back(x);
        values.push_back(std::nearbyint(x * 2.0L) / 2.0L);  // halves: the ties
    }
    const uint16_t original = ControlWord();
    for (uint16_t rounding : {0x0000, 0x0400, 0x0800, 0x0C00}) {
        for (long double x : values) {
            SetControlWord(static_cast<uint16_t>(x87::DEFAULT_CONTROL_WORD | rounding));
            PackedDecimal expected{}, actual{};
            const bool expectedValid = numtext_oracle::StorePacked(x, expected);
            x87::ClearExceptions();
            const bool valid = Path::Store(x, actual) && (x87::Status() & x87::STATUS_INVALID) == 0;
            x87::ClearExceptions();
            SetControlWord(original);
            ASSERT_EQ(valid, expectedValid) << ExtendedHex(x) << " rounding " << rounding;
            if (valid) {
                ASSERT_EQ(std::memcmp(actual.bytes, expected.bytes, 10), 0)
                    << ExtendedHex(x) << " rounding " << rounding;
            }
        }
    }
}

TEST(PackedPath, PowerOfTenIsTheComputedOne)
{
    for (int32_t n = -5000; n <= 5000; ++n)
        ASSERT_EQ(ExtendedHex(PowerOfTen(n)), ExtendedHex(numtext_oracle::PowerOfTen(n))) << n;
    for (int32_t n : {INT32_MIN, -100000, 100000, INT32_MAX})
        ASSERT_EQ(ExtendedHex(PowerOfTen(n)), ExtendedHex(numtext_oracle::PowerOfTen(n))) << n;
}

void ExpectSameValue(const char* text)
{
    const std::optional<long double> expected = numtext_oracle::TextToRealValue(text);
    const std::optional<long double> actual = TextToRealValue(text);
    ASSERT_EQ(actual.has_value(), expected.has_value()) << '"' << text << '"';
    if (expected) {
        ASSERT_EQ(ExtendedHex(*actual), ExtendedHex(*expected)) << '"' << text << '"';
    }
}

// Texts of the forms TextToReal accepts, now and then with one flaw.
std::string RandomText(std::mt19937_64& random)
{
    static const char flaws[] = " .e+-x,\t";
    std::string text(random() % 8 == 0 ? random() % 3 : 0, ' ');
    const unsigned sign = random() % 3;
    if (sign)
        text += sign == 1 ? '-' : '+';
    const int digits = static_cast<int>(random() % 20);
    const int point = static_cast<int>(random() % (digits + 2)) - 1;  // -1: none
    const bool leadingZeros = random() % 4 == 0;
    for (int i = 0; i < digits; ++i) {
        if (i == point)
            text += '.';
        text += leadingZeros && i < digits / 2 ? '0' : static_cast<char>('0' + random() % 10);
    }
    if (point == digits)
        text += '.';
    if (random() % 4 == 0) {
        text += random() & 1 ? 'e' : 'E';
        const unsigned expSign = random() % 3;
        if (expSign)
            text += expSign == 1 ? '-' : '+';
        text += std::to_string(random() % (random() & 1 ? 5000 : 40));
    }
    if (random() % 16 == 0)
        text.insert(random() % (text.size() + 1), 1, flaws[random() % (sizeof flaws - 1)]);
    return text;
}

TEST(PackedPath, TextToRealGivesTheSameBits)
{
    for (const char* text : {"0",
                             "-0",
                             "1",
                             "12.5",
                             "-.25",
                             "59770.3305",
                             "000000000000000001",
                             "999999999999999999",
                             "-999999999999999999",
                             "123456789012345678.",
                             "0.00000000000000001",
                             "1e4931",
                             "99e4931",
                             "-99e4931",
                             "1e-4931",
                             "9e-4931",
                             "1e-0",
                             "",
                             "1e4932",
                             "1234567890123456789"})
        ExpectSameValue(text);
    std::mt19937_64 random(18);
    for (int i = 0; i < RANDOM_COUNT; ++i)
        ExpectSameValue(RandomText(random).c_str());
}

void ExpectSameText(long double x, int32_t decimals, uint32_t flags)
{
    char expected[32], actual[32];
    std::memset(expected, '#', sizeof expected);
    std::memset(actual, '#', sizeof actual);
    const uint32_t expectedResult = numtext_oracle::RealToText(x, decimals, expected, flags);
    const uint32_t result = RealToText(x, decimals, actual, flags);
    ASSERT_EQ(result != 0, expectedResult != 0) << ExtendedHex(x);
    ASSERT_EQ(std::memcmp(actual, expected, sizeof actual), 0)
        << ExtendedHex(x) << " " << decimals << ": " << std::string(actual, 25) << " vs " << std::string(expected, 25);
}

// Values around every power of ten, both as PowerOfTen gives it and
// correctly rounded: where the logarithm lands on a whole number and the
// rounding to 16 digits carries into a 17th.
std::vector<long double> ValuesAroundPowersOfTen()
{
    const long double inf = std::numeric_limits<long double>::infinity();
    std::vector<long double> values;
    for (int n = -4950; n <= 4932; ++n) {
        char text[16];
        std::snprintf(text, sizeof text, "1e%d", n);
        for (long double p : {numtext_oracle::PowerOfTen(n), std::strtold(text, nullptr)})
            values.insert(values.end(), {p, std::nextafter(p, 0.0L), std::nextafter(p, inf)});
    }
    return values;
}

TEST(PackedPath, RealToTextGivesTheSameText)
{
    for (long double x : ValuesOfEveryClass())
        for (int32_t decimals = 0; decimals <= 15; ++decimals) {
            ExpectSameText(x, decimals, VALUE);
            ExpectSameText(x, decimals, VALUE | RTT_SCIENTIFIC);
        }
    for (long double x : ValuesAroundPowersOfTen()) {
        ExpectSameText(x, 15, VALUE);
        ExpectSameText(x, 15, VALUE | RTT_SCIENTIFIC);
    }
    std::mt19937_64 random(19);
    for (int i = 0; i < RANDOM_COUNT; ++i) {
        const long double x = i & 1 ? RandomExtended(random) : RandomDouble(random);
        ExpectSameText(x, static_cast<int32_t>(random() % 17), i & 2 ? VALUE | RTT_SCIENTIFIC : VALUE);
    }
}

}  // namespace
