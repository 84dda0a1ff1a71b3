// The conversions compute under their own x87 control word, whatever the
// caller's (53-bit precision gives wrong last bits), and put the caller's back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "numtext/numtext.h"
#include "tests/numtext/extended_bits.h"

namespace {

struct Results {
    std::string texts;
};

Results Convert()
{
    Results r;
    for (const char* text : {"1", "59770.3305", "0.8123", "132.0325003", "1e-4931", "99e4931"})
        r.texts += ExtendedHex(*TextToRealValue(text)) + " ";
    for (long double x : {1e-6L, 2.0L / 3.0L, 1015.375L, 123456789012345.6L, 1e24L}) {
        char text[32];
        RealToText(x, 15, text, RTT_SOURCE_VALUE | RTT_DECIMALS_BY_VALUE);
        r.texts += text;
        RealToText(x, 15, text, RTT_SOURCE_VALUE | RTT_SCIENTIFIC);
        r.texts += text;
    }
    for (int n : {-17, 7, 4000})
        r.texts += ExtendedHex(PowerOfTen(n)) + " ";
    return r;
}

TEST(ControlWord, CallersSettingsNeitherLeakInNorAreLost)
{
    const uint16_t original = ControlWord();
    SetControlWord(0x037F);
    const Results reference = Convert();

    // 53-bit precision with rounding up, then 24-bit precision toward zero.
    for (uint16_t callers : {uint16_t{0x0A7F}, uint16_t{0x0C7F}}) {
        SetControlWord(callers);
        const Results r = Convert();
        const uint16_t after = ControlWord();
        SetControlWord(original);
        EXPECT_EQ(after, callers);
        EXPECT_EQ(r.texts, reference.texts) << std::hex << callers;
    }
}

}  // namespace
