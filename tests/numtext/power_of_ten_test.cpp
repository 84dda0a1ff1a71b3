// PowerOfTen against correctly rounded powers of ten, within the error its
// method allows (the last bits of F2XM1 may differ between processors).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "numtext/numtext.h"

namespace {

long double ExactPowerOfTen(int n)
{
    char text[16];
    std::snprintf(text, sizeof text, "1e%d", n);
    return std::strtold(text, nullptr);
}

// The error grows with |n| through the rounding of n * log2(10).
double AllowedRelativeError(int n)
{
    const int magnitude = std::abs(n);
    return magnitude <= 30 ? 4e-18 : 4e-18 + magnitude * 2e-19;
}

void ExpectClose(int n)
{
    const long double exact = ExactPowerOfTen(n);
    const long double error = std::fabs(PowerOfTen(n) / exact - 1.0L);
    EXPECT_LE(static_cast<double>(error), AllowedRelativeError(n)) << "n = " << n;
}

TEST(PowerOfTen, ZeroIsExactlyOne)
{
    EXPECT_EQ(PowerOfTen(0), 1.0L);
}

TEST(PowerOfTen, WithinTheAllowedErrorAcrossTheExtendedRange)
{
    for (int n = -30; n <= 30; ++n)
        ExpectClose(n);
    std::mt19937 random(20240613);
    std::uniform_int_distribution<int> exponent(-4931, 4932);
    for (int i = 0; i < 3000; ++i)
        ExpectClose(exponent(random));
}

TEST(PowerOfTen, BeyondTheRangeOverflowsOrFades)
{
    EXPECT_EQ(PowerOfTen(4933), std::numeric_limits<long double>::infinity());
    EXPECT_EQ(PowerOfTen(100000), std::numeric_limits<long double>::infinity());
    const long double denormal = PowerOfTen(-4940);
    EXPECT_GT(denormal, 0.0L);
    EXPECT_LT(denormal, std::numeric_limits<long double>::min());
    EXPECT_EQ(PowerOfTen(-100000), 0.0L);
}

}  // namespace
