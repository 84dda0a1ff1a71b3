// Typed amounts converted into the other box, the input filter, the focus
// rule, and the recomputations after a change of decimals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "conversion/conversion.h"
#include "tests/conversion/rate_table_fixture.h"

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
        {DOMESTIC_SIDE, "1234567890.12345678", 2, " 1002839497.14", 1234567890.12345678, 1002839497.1472839},
    };
    for (const Typed& c : cases) {
        SCOPED_TRACE("box " + std::to_string(c.box) + " \"" + c.typed + "\" decimals " + std::to_string(c.decimals));
        ConversionStateRecord state = StateAtRate(0.8123);
        char text[AMOUNT_TEXT_CAPACITY] = {};
        std::memcpy(text, c.typed.c_str(), c.typed.size() + 1);
        const int target = ConvertTypedAmount(state, c.box, text, c.decimals);
        EXPECT_EQ(target, c.box == DOMESTIC_SIDE ? FOREIGN_SIDE : DOMESTIC_SIDE);
        EXPECT_EQ(std::string(text), c.shown);
        EXPECT_TRUE(state.AmountsHeld);
        EXPECT_DOUBLE_EQ(state.DomesticAmount, c.domestic);
        EXPECT_DOUBLE_EQ(state.ForeignAmount, c.foreign);
    }
}

// A text that is no number never shows in the other box as if it were one:
// that box is emptied (a lone point is shown as typed), nothing is held, and
// no later change of currency or decimals writes an amount until a number is
// typed again.
TEST(TypedAmount, TextThatIsNoNumberEmptiesTheOtherBoxAndHoldsNothing)
{
    const struct {
        int box;
        std::string typed;
        const char* shown;
    } cases[] = {
        {DOMESTIC_SIDE, "1234567890.123456789", ""},  // 19 digits
        {DOMESTIC_SIDE, "1.2.3", ""},
        {DOMESTIC_SIDE, std::string(255, '7'), ""},
        {FOREIGN_SIDE, "..", ""},
        {FOREIGN_SIDE, ".", "."},
        {FOREIGN_SIDE, "", ""},
        {DOMESTIC_SIDE, "EUR", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("box " + std::to_string(c.box) + " \"" + c.typed + "\"");
        ConversionStateRecord state = StateAtRate(0.8123);
        char text[AMOUNT_TEXT_CAPACITY] = {};
        std::memcpy(text, c.typed.c_str(), c.typed.size() + 1);
        EXPECT_EQ(ConvertTypedAmount(state, c.box, text, 2), c.box == DOMESTIC_SIDE ? FOREIGN_SIDE : DOMESTIC_SIDE);
        EXPECT_STREQ(text, c.shown);
        EXPECT_FALSE(state.AmountsHeld);
        EXPECT_EQ(RecomputeForeign(state, 2).box, 0);
        EXPECT_EQ(RecomputeDomestic(state, 2).box, 0);
        EXPECT_EQ(ReformatAmount(state, FOREIGN_SIDE, 4).box, 0);

        // The next number is held and converted again.
        std::strcpy(text, "100");
        ConvertTypedAmount(state, DOMESTIC_SIDE, text, 2);
        EXPECT_STREQ(text, " 81.23");
        EXPECT_STREQ(RecomputeForeign(state, 2).text, " 81.23");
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
    EXPECT_STREQ(text, "");  // 255 digits read, too many for a number
    EXPECT_FALSE(state.AmountsHeld);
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

// Typed before any rate exists: nothing is written, the amount is held, and
// the first pair with a rate converts it into the other box, whichever list
// is chosen last.
TEST(TypedAmount, AmountTypedWithoutARateIsConvertedOnceAPairIsSelected)
{
    const RateTableFixture quotes(ExampleQuotes());
    struct Case {
        int box;
        const char* typed;
        int written;  // the box the pair writes
        const char* shown;
    };
    const Case cases[] = {
        {DOMESTIC_SIDE, "55", FOREIGN_SIDE, " 44.67"},  // 55 x 0.8123, cut
        {FOREIGN_SIDE, "55", DOMESTIC_SIDE, " 67.70"},  // 55 / 0.8123
        {DOMESTIC_SIDE, "1.2.3", FOREIGN_SIDE, ""},     // no number: nothing beside it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " in box " + std::to_string(c.box));
        ConversionStateRecord state;
        char text[AMOUNT_TEXT_CAPACITY] = {};
        std::strcpy(text, c.typed);
        EXPECT_EQ(ConvertTypedAmount(state, c.box, text, 2), 0);
        EXPECT_EQ(RecomputeForeign(state, 2).box, 0);

        EXPECT_EQ(SelectCurrency(state, quotes.table, DOMESTIC_SIDE, quotes.IndexOf("USD"), 2).amount.box, 0);
        const SelectionOutcome outcome = SelectCurrency(state, quotes.table, FOREIGN_SIDE, quotes.IndexOf("EUR"), 2);
        ASSERT_TRUE(outcome.rateAvailable);
        EXPECT_EQ(outcome.amount.box, c.written);
        EXPECT_STREQ(outcome.amount.text, c.shown);
        EXPECT_EQ(state.PendingSide, 0);

        // From then on a change of currency follows the usual rule.
        EXPECT_EQ(SelectCurrency(state, quotes.table, FOREIGN_SIDE, quotes.IndexOf("JPY"), 2).amount.box,
                  state.AmountsHeld ? FOREIGN_SIDE : 0);
    }
}

TEST(AmountEdit, OnlyTheFocusedAmountBoxTakesItsText)
{
    struct Case {
        int box;
        int focused;
        bool takes;
    };
    const Case cases[] = {
        {DOMESTIC_SIDE, DOMESTIC_SIDE, true},
        {FOREIGN_SIDE, FOREIGN_SIDE, true},
        {FOREIGN_SIDE, DOMESTIC_SIDE, false},  // the other box's own change
        {DOMESTIC_SIDE, FOREIGN_SIDE, false},
        {DOMESTIC_SIDE, 0, false},  // inside the guard
        {3, 3, false},              // the information box
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.box) + " focused " + std::to_string(c.focused));
        EXPECT_EQ(AmountEditApplies(c.box, c.focused), c.takes);
    }
}

TEST(AmountEdit, KeepDigitsAndPoint)
{
    const struct {
        const char* text;
        const char* kept;
    } cases[] = {
        {"1,250.50 EUR", "1250.50"},
        {"-5", "5"},
        {"1e3", "13"},
        {" +.\t", "."},
        {"\xA3"
         "1\xB5"
         "2\xFF",
         "12"},
        {"", ""},
        {"abc", ""},
        {"0123456789.", "0123456789."},
    };
    for (const auto& c : cases) {
        char text[32];
        std::strcpy(text, c.text);
        KeepDigitsAndPoint(text);
        EXPECT_STREQ(text, c.kept) << c.text;
    }
}

TEST(Reformat, DecimalChangeShowsBothHeldAmountsAgain)
{
    ConversionStateRecord state = StateAtRate(0.8123);
    char text[AMOUNT_TEXT_CAPACITY] = "100";
    ConvertTypedAmount(state, DOMESTIC_SIDE, text, 2);
    const ConversionStateRecord held = state;

    const AmountText foreign = ReformatAmount(state, FOREIGN_SIDE, 4);
    EXPECT_EQ(foreign.box, FOREIGN_SIDE);
    EXPECT_STREQ(foreign.text, " 81.2300");
    const AmountText domestic = ReformatAmount(state, DOMESTIC_SIDE, 4);
    EXPECT_EQ(domestic.box, DOMESTIC_SIDE);
    EXPECT_STREQ(domestic.text, " 100.0000");
    EXPECT_EQ(std::memcmp(&state, &held, sizeof state), 0) << "a change of decimals changed an amount";

    // Full precision survives a round with no decimals.
    EXPECT_STREQ(ReformatAmount(state, FOREIGN_SIDE, 0).text, " 81");
    EXPECT_STREQ(ReformatAmount(state, FOREIGN_SIDE, 15).text, " 81.23000000000000");
    EXPECT_EQ(ReformatAmount(StateAtRate(0), FOREIGN_SIDE, 4).box, 0) << "no rate: nothing to show";
}

// Pairs of the 169-currency snapshot (its quotes per dollar) where the amount
// converted there and back (typed x rate / rate) is not what was typed: a
// change to 4 decimals must still show the typed amount and its conversion
// as they were.
TEST(Reformat, TypedAmountsSurviveADecimalChange)
{
    const RateTableFixture quotes({{"USD", 1, "", ""},
                                   {"GBP", 0.73184, "", ""},
                                   {"AED", 3.67246, "", ""},
                                   {"PKR", 284.321948, "", ""},
                                   {"KGS", 87.2319, "", ""},
                                   {"AMD", 384.979478, "", ""},
                                   {"AUD", 1.535393, "", ""}});
    struct Case {
        const char* domestic;
        const char* foreign;
        int box;
        const char* typed;
        const char* domesticShown;  // with 4 decimals
        const char* foreignShown;
    };
    const Case cases[] = {
        {"USD", "GBP", DOMESTIC_SIDE, "100", " 100.0000", " 73.1840"},    // was " 99.9999"
        {"USD", "KGS", DOMESTIC_SIDE, "100", " 100.0000", " 8723.1900"},  // was " 8723.1899" too
        {"AMD", "USD", DOMESTIC_SIDE, "100", " 100.0000", " 0.2597"},
        {"USD", "AED", FOREIGN_SIDE, "1", " 0.2722", " 1.0000"},  // was " 0.9999"
        {"USD", "PKR", FOREIGN_SIDE, "100", " 0.3517", " 100.0000"},
        {"AUD", "USD", FOREIGN_SIDE, "1", " 1.5353", " 1.0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.domestic) + " to " + c.foreign + ", " + c.typed + " typed");
        ConversionStateRecord state;
        SelectCurrency(state, quotes.table, DOMESTIC_SIDE, quotes.IndexOf(c.domestic), 2);
        SelectCurrency(state, quotes.table, FOREIGN_SIDE, quotes.IndexOf(c.foreign), 2);
        char text[AMOUNT_TEXT_CAPACITY] = {};
        std::strcpy(text, c.typed);
        ASSERT_NE(ConvertTypedAmount(state, c.box, text, 2), 0);
        EXPECT_STREQ(ReformatAmount(state, FOREIGN_SIDE, 4).text, c.foreignShown);
        EXPECT_STREQ(ReformatAmount(state, DOMESTIC_SIDE, 4).text, c.domesticShown);
    }
}

}  // namespace
