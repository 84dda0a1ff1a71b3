// Menu labels, the decimal-place mapping and the placement arithmetic
// (portable core; built natively and for Windows).
#include <gtest/gtest.h>

#include "ui/main/menu_text.h"
#include "ui/placement.h"

namespace {

TEST(MenuLabels, DomesticAndPairLabels)
{
    // One buffer is reused for every call, and each composition must leave a complete
    // NUL-terminated label in it, since EXPECT_STREQ reads up to that NUL.
    char label[ui::MENU_LABEL_SIZE];
    ui::ComposeDomesticLabel(CurrencyCodeOf("USD"), label);
    EXPECT_STREQ(label, "Set Domestic Currency (USD)");
    ui::ComposePairLabel(CurrencyPair{CurrencyCodeOf("EUR"), CurrencyCodeOf("JPY")}, label);
    EXPECT_STREQ(label, "EUR-JPY");
}

// Codes come from the registry unchecked: a code without a NUL shows all four
// bytes and nothing more; an empty code shows nothing.
TEST(MenuLabels, UnterminatedAndEmptyCodesStayInsideTheLabel)
{
    char label[ui::MENU_LABEL_SIZE];
    ui::ComposeDomesticLabel(0x44434241, label);  // "ABCD", no NUL
    EXPECT_STREQ(label, "Set Domestic Currency (ABCD)");
    ui::ComposePairLabel(CurrencyPair{0x44434241, 0x48474645}, label);
    EXPECT_STREQ(label, "ABCD-EFGH");
    // A zero domestic code adds nothing before the dash, while the foreign side still appears as
    // usual.
    ui::ComposePairLabel(CurrencyPair{0, CurrencyCodeOf("EUR")}, label);
    EXPECT_STREQ(label, "-EUR");
}

// Decimal places 0 to 4 map to items 64 to 68 one for one; every larger value, up to the largest
// uint32_t, maps to the "> 4" item 69.
TEST(DecimalMenu, ItemShowingEachValueAndValueOfEachCommand)
{
    struct Case {
        uint32_t decimalPlace;
        uint32_t item;
    };
    // Each case pairs a stored decimal place with the item that shows it; 5, 16, 0x80000000 and
    // 0xFFFFFFFF all give 69, so the mapping holds at the top of the unsigned range.
    for (Case c : {Case{0, 64}, {1, 65}, {2, 66}, {4, 68}, {5, 69}, {16, 69}, {0x80000000u, 69}, {0xFFFFFFFFu, 69}})
        EXPECT_EQ(ui::DecimalMenuId(c.decimalPlace), c.item) << c.decimalPlace;

    // The reverse direction: commands 64 to 68 store id - 64, e.g. 66 stores 2.
    for (uint32_t id = 64; id <= 68; ++id)
        EXPECT_EQ(ui::DecimalPlaceForCommand(id), id - 64);
    // Choosing "> 4" stores 16, and the next check confirms that 16 maps back to 69, so the item
    // just chosen is the one shown as chosen.
    EXPECT_EQ(ui::DecimalPlaceForCommand(69), 16u);
    EXPECT_EQ(ui::DecimalMenuId(ui::DecimalPlaceForCommand(69)), 69u);
}

// The window is centred on the reference span and then clamped into [0, screen - size]; a window
// wider than the screen is only kept from going below 0.
TEST(CenteredPosition, CentresClampsAndKeepsOversizedWindowsAtTheEdge)
{
    struct Case {
        const char* what;
        int32_t referenceStart, referenceSize, windowSize, screenSize, expected;
    };
    // Traces: (1024 - 470) / 2 = 277; 555 / 2 = 277.5 becomes 277; 100 + floor(-3 / 2) = 98; -300
    // - 100 = -400 becomes 0; 900 + 100 = 1000 becomes 824; 0 - 238 becomes 0; 2000 - 700 = 1300
    // stays, not screen - size.
    const Case cases[] = {
        {"centred on the desktop", 0, 1024, 470, 1024, 277},
        {"odd difference halves downward", 0, 1025, 470, 1024, 277},
        {"negative odd difference halves toward minus infinity", 100, 200, 203, 1024, 98},
        {"left of the screen becomes 0", -300, 100, 300, 1024, 0},
        {"right of the limit becomes screen - size", 900, 400, 200, 1024, 824},
        {"exactly at the limit stays", 824, 200, 200, 1024, 824},
        {"wider than the screen stays at 0", 0, 1024, 1500, 1024, 0},
        {"wider than the screen, reference far right: centred, not negative", 2000, 100, 1500, 1024, 1300},
    };
    // The case's description is streamed with a failure so the failing row is named.
    for (const Case& c : cases)
        EXPECT_EQ(ui::CenteredPosition(c.referenceStart, c.referenceSize, c.windowSize, c.screenSize), c.expected)
            << c.what;
}

}  // namespace
