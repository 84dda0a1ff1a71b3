// Typed amounts converted into the other box, the input filter, the focus
// rule, and the recomputations after a change of decimals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "conversion/conversion.h"

namespace {

// The state the amount cases start from: a rate of 0.8123 and held amounts
// that no case produces, so that kept values show.
ConversionStateRecord StateAtRate(double rate)
{
    ConversionStateRecord state;
    state.DomesticIndex = 0;
    state.ForeignIndex = 1;
    state.CurrentRate = rate;
    state.DomesticAmount = 3;
    state.ForeignAmount = 4;
    return state;
}

struct Typed {
    int box;
    std::string typed;
    uint32_t decimals;
    std::string shown;  // what the other box receives
    double domestic;    // held afterwards
    double foreign;
};

TEST(TypedAmount, ConvertsIntoTheOtherBox)
{
    const std::string nineteen = "1234567890.123456789";
    const std::string tooLong(255, '7');
    const Typed cases[] = {
        {DOMESTIC_SIDE, "100", 2, " 81.23", 100, 81.23},
        {FOREIGN_SIDE, "81.23", 2, " 100.00", 100, 81.23},
        {DOMESTIC_SIDE, "1,250", 2, " 1015.37", 1250, 1015.375},  // cut, not rounded
        {DOMESTIC_SIDE, "-5", 2, " 4.06", 5, 4.0615},
        {DOMESTIC_SIDE, "1e3", 2, " 10.55", 13, 10.5599},
        {DOMESTIC_SIDE, "12 USD", 2, " 9.74", 12, 9.7476},
        {DOMESTIC_SIDE, "0", 2, "0", 0, 0},
        {DOMESTIC_SIDE, "100", 4, " 81.2300", 100, 81.23},
        {DOMESTIC_SIDE, "0.5", 0, " 0.", 0.5, 0.40615},
        {DOMESTIC_SIDE, "100", 16, " 81.23000000000000", 100, 81.23},  // 16 acts as 15
        // 18 digits convert.
        {DOMESTIC_SIDE, "1234567890.12345678", 2, " 1002839497.14", 1234567890.12345678,
         1002839497.1472839},
        // Texts that do not convert pass into the other box as filtered, and
        // the held amounts keep their values.
        {DOMESTIC_SIDE, nineteen, 2, nineteen, 3, 4},
        {FOREIGN_SIDE, ".", 2, ".", 3, 4},
        {DOMESTIC_SIDE, "1.2.3", 2, "1.2.3", 3, 4},
        {FOREIGN_SIDE, "", 2, "", 3, 4},
        {DOMESTIC_SIDE, "EUR", 2, "", 3, 4},
        {DOMESTIC_SIDE, tooLong, 2, tooLong, 3, 4},
    };
    for (const Typed& c : cases) {
        SCOPED_TRACE("box " + std::to_string(c.box) + " \"" + c.typed + "\" decimals " +
                     std::to_string(c.decimals));
        ConversionStateRecord state = StateAtRate(0.8123);
        char text[AMOUNT_TEXT_CAPACITY] = {};
        std::memcpy(text, c.typed.c_str(), c.typed.size() + 1);
        const int target = ConvertTypedAmount(state, c.box, text, c.decimals);
        EXPECT_EQ(target, c.box == DOMESTIC_SIDE ? FOREIGN_SIDE : DOMESTIC_SIDE);
        EXPECT_EQ(std::string(text), c.shown);
        EXPECT_DOUBLE_EQ(state.DomesticAmount, c.domestic);
        EXPECT_DOUBLE_EQ(state.ForeignAmount, c.foreign);
    }
}

TEST(TypedAmount, HeldAmountsAreExact)
{
    // The product and quotient are formed in extended precision and rounded
    // once; the typed side holds the typed value itself.
    ConversionStateRecord state = StateAtRate(0.8123);
    char text[AMOUNT_TEXT_CAPACITY] = "100";
    ConvertTypedAmount(state, DOMESTIC_SIDE, text, 2);
    EXPECT_EQ(state.DomesticAmount, 100.0);
    EXPECT_EQ(state.ForeignAmount, 0x1.44eb851eb851fp+6);

    std::strcpy(text, "81.23");
    ConvertTypedAmount(state, FOREIGN_SIDE, text, 2);
    EXPECT_EQ(state.ForeignAmount, 81.23);
    EXPECT_EQ(state.DomesticAmount, 100.0);
}

TEST(TypedAmount, FullBufferWithoutTerminatorStaysInside)
{
    ConversionStateRecord state = StateAtRate(0.8123);
    char text[AMOUNT_TEXT_CAPACITY];
    std::memset(text, '5', sizeof text);
    EXPECT_EQ(ConvertTypedAmount(state, DOMESTIC_SIDE, text, 2), FOREIGN_SIDE);
    EXPECT_EQ(std::string(text), std::string(AMOUNT_TEXT_CAPACITY - 1, '5'));
}

TEST(TypedAmount, AmountWithoutDecimalTextLeavesTheOtherBoxEmpty)
{
    // A converted amount beyond the double range has no decimal text; the
    // other box is emptied instead of showing a stale or undefined text.
    ConversionStateRecord state = StateAtRate(1e300);
    char text[AMOUNT_TEXT_CAPACITY] = "1000000000";
    EXPECT_EQ(ConvertTypedAmount(state, DOMESTIC_SIDE, text, 2), FOREIGN_SIDE);
    EXPECT_STREQ(text, "");
}

TEST(TypedAmount, NothingHappensWithoutARate)
{
    ConversionStateRecord state = StateAtRate(0);
    char text[AMOUNT_TEXT_CAPACITY] = "100";
    EXPECT_EQ(ConvertTypedAmount(state, DOMESTIC_SIDE, text, 2), 0);
    EXPECT_EQ(state.DomesticAmount, 3);
    EXPECT_EQ(state.ForeignAmount, 4);
    EXPECT_EQ(RecomputeForeign(state, 2).box, 0);
    EXPECT_EQ(RecomputeDomestic(state, 2).box, 0);
    EXPECT_EQ(state.DomesticAmount, 3);
    EXPECT_EQ(state.ForeignAmount, 4);
}

TEST(AmountEdit, OnlyTheFocusedAmountBoxConverts)
{
    struct Case {
        int box;
        int focused;
        double rate;
        bool converts;
    };
    const Case cases[] = {
        {DOMESTIC_SIDE, DOMESTIC_SIDE, 0.8123, true},
        {FOREIGN_SIDE, FOREIGN_SIDE, 0.8123, true},
        {FOREIGN_SIDE, DOMESTIC_SIDE, 0.8123, false},  // the other box's own change
        {DOMESTIC_SIDE, FOREIGN_SIDE, 0.8123, false},
        {DOMESTIC_SIDE, 0, 0.8123, false},  // inside the guard
        {3, 3, 0.8123, false},              // the information box
        {DOMESTIC_SIDE, DOMESTIC_SIDE, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.box) + " focused " + std::to_string(c.focused));
        EXPECT_EQ(AmountEditApplies(StateAtRate(c.rate), c.box, c.focused), c.converts);
    }
}

TEST(AmountEdit, KeepDigitsAndPoint)
{
    const struct {
        const char* text;
        const char* kept;
    } cases[] = {
        {"1,250.50 EUR", "1250.50"}, {"-5", "5"}, {"1e3", "13"}, {" +.\t", "."},
        {"\xA3" "1\xB5" "2\xFF", "12"}, {"", ""}, {"abc", ""}, {"0123456789.", "0123456789."},
    };
    for (const auto& c : cases) {
        char text[32];
        std::strcpy(text, c.text);
        KeepDigitsAndPoint(text);
        EXPECT_STREQ(text, c.kept) << c.text;
    }
}

TEST(Recompute, DecimalChangeRewritesBothBoxesFromTheHeldAmounts)
{
    ConversionStateRecord state = StateAtRate(0.8123);
    char text[AMOUNT_TEXT_CAPACITY] = "100";
    ConvertTypedAmount(state, DOMESTIC_SIDE, text, 2);

    const AmountText foreign = RecomputeForeign(state, 4);
    EXPECT_EQ(foreign.box, FOREIGN_SIDE);
    EXPECT_STREQ(foreign.text, " 81.2300");
    const AmountText domestic = RecomputeDomestic(state, 4);
    EXPECT_EQ(domestic.box, DOMESTIC_SIDE);
    EXPECT_STREQ(domestic.text, " 100.0000");
    EXPECT_EQ(state.DomesticAmount, 100.0);

    // Full precision survives a round with no decimals.
    EXPECT_STREQ(RecomputeForeign(state, 0).text, " 81");
    EXPECT_STREQ(RecomputeForeign(state, 15).text, " 81.23000000000000");
}

TEST(Recompute, AfterRejectedTextTheHeldAmountsAreUsed)
{
    ConversionStateRecord state = StateAtRate(0.8123);
    char text[AMOUNT_TEXT_CAPACITY] = "100";
    ConvertTypedAmount(state, DOMESTIC_SIDE, text, 2);
    std::strcpy(text, "1.2.3");
    ConvertTypedAmount(state, DOMESTIC_SIDE, text, 2);
    EXPECT_STREQ(RecomputeForeign(state, 2).text, " 81.23");
    EXPECT_STREQ(RecomputeDomestic(state, 2).text, " 100.00");
}

} // namespace
