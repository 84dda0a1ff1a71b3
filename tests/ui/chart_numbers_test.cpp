// The rate history window's numbers: rates rounded (not cut) to six
// significant digits, changes and per cents rounded to places, amounts cut
// to the decimals chosen as the main window cuts them, thousands grouped.
#include <gtest/gtest.h>

#include "ui/history/chart_numbers.h"

namespace {

TEST(ChartNumbers, SignificantDigitsRounded)
{
    const struct {
        long double value;
        uint32_t digits;
        bool trim;
        const char* text;
    } cases[] = {
        {101.7497311L, 6, false, "101.750"},  // rounded, where cutting would give 101.749
        {171.3389999L, 6, false, "171.339"},
        {141.89L, 6, false, "141.890"},
        {141.89L, 10, true, "141.89"},  // the service's ten digits, as it wrote them
        {0.005787229544L, 10, true, "0.005787229544"},
        {0.005787229544L, 6, false, "0.00578723"},
        {1.0934L, 6, false, "1.09340"},
        {15980.13L, 6, false, "15980.1"},
        {1234567.0L, 6, false, "1234570"},
        {999.9996L, 6, false, "1000.00"},  // the carry adds a place, not a digit
        {0.99999996L, 6, false, "1.00000"},
        {1, 6, false, "1.00000"},  // exactly 1: the places of its own first digit
        {0.1L, 6, false, "0.100000"},
        {-2.3314L, 4, false, "-2.331"},
        {0, 6, false, "0"},
        {7, 6, true, "7"},
        {1e-30L, 6, false, " 1.000000000000000E-0030" + 1},  // beyond plain places: numtext's form
    };
    for (const auto& c : cases) {
        ui::NumberText text;
        ui::ComposeSignificant(c.value, c.digits, c.trim, text);
        EXPECT_STREQ(text, c.text) << static_cast<double>(c.value) << " to " << c.digits;
    }
    EXPECT_EQ(ui::SignificantDecimals(171.339L, 6), 3u);
    EXPECT_EQ(ui::SignificantDecimals(0.00578723L, 6), 8u);
    EXPECT_EQ(ui::SignificantDecimals(999.9996L, 6), 2u);
    EXPECT_EQ(ui::SignificantDecimals(1, 6), 5u);
    EXPECT_EQ(ui::SignificantDecimals(1234567.0L, 6), 0u);
}

TEST(ChartNumbers, PlacesRounded)
{
    const struct {
        long double value;
        uint32_t decimals;
        const char* text;
    } cases[] = {
        {1.3784L, 2, "1.38"},  {-1.375L, 2, "-1.38"},  {0.004L, 2, "0.00"},
        {2.3305L, 3, "2.331"}, {99.996L, 2, "100.00"}, {12, 0, "12"},
        {0.5L, 0, "1"},        {0.4L, 0, "0"},         {-0.00004L, 2, "0.00"},  // no minus for what rounds to nothing
    };
    for (const auto& c : cases) {
        ui::NumberText text;
        ui::ComposeRounded(c.value, c.decimals, text);
        EXPECT_STREQ(text, c.text) << static_cast<double>(c.value);
    }
}

TEST(ChartNumbers, AmountsCutAndGrouped)
{
    const struct {
        long double amount;
        uint32_t decimals;
        bool trim;
        const char* text;
    } cases[] = {
        {17133.9L, 2, false, "17,133.90"},
        {17133.999L, 2, false, "17,133.99"},  // cut, as the main window's boxes are
        {1234567890.5L, 0, false, "1,234,567,890"},
        {100, 15, true, "100"},
        {1234.5L, 15, true, "1,234.5"},
        {0.1L, 15, true, "0.1"},
        {999, 2, false, "999.00"},
        {0.001L, 2, false, "0."},  // the main window's text for it
        {1e20L, 2, false, "1.00E+0020"},
        {0, 2, false, "0"},
    };
    for (const auto& c : cases) {
        ui::NumberText text;
        ui::ComposeAmount(c.amount, c.decimals, c.trim, text);
        EXPECT_STREQ(text, c.text) << static_cast<double>(c.amount);
    }
}

}  // namespace
