// The in-memory settings: the defaults as the registry will hold them, and
// the push-front of the recent pairs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "settings/settings.h"

namespace {

std::string PairsText(const SettingsRecord& settings)
{
    std::string text;
    for (const CurrencyPair& pair : settings.RecentPairs) {
        char domestic[5];
        char foreign[5];
        CurrencyCodeToText(pair.domestic, domestic);
        CurrencyCodeToText(pair.foreign, foreign);
        text += std::string(text.empty() ? "" : " ") + domestic + "-" + foreign;
    }
    return text;
}

TEST(Settings, DefaultsAreTheFirstStartValues)
{
    const SettingsRecord defaults = DefaultSettings();
    EXPECT_EQ(defaults.DecimalPlace, 2u);
    EXPECT_EQ(defaults.DomesticCurrency, 4477781u);  // "USD" as a REG_DWORD shown in decimal
    EXPECT_EQ(std::memcmp(&defaults.LastDomesticCurrency, "USD\0", 4), 0);
    EXPECT_EQ(std::memcmp(&defaults.LastForeignCurrency, "EUR\0", 4), 0);
    EXPECT_EQ(std::memcmp(defaults.RecentPairs, "USD\0EUR\0USD\0GBP\0USD\0JPY\0USD\0AUD\0USD\0CAD\0", 40), 0);
    EXPECT_EQ(std::memcmp(&Settings, &defaults, sizeof defaults), 0) << "the process starts with the defaults";
}

TEST(Settings, PushFrontMakesThePairFirstAndDropsTheFifth)
{
    struct Push {
        const char domestic[4];
        const char foreign[4];
        const char* pairs;
    };
    const Push pushes[] = {
        {"EUR", "JPY", "EUR-JPY USD-EUR USD-GBP USD-JPY USD-AUD"},
        {"EUR", "JPY", "EUR-JPY EUR-JPY USD-EUR USD-GBP USD-JPY"},  // no duplicate check
        {"GBP", "CHF", "GBP-CHF EUR-JPY EUR-JPY USD-EUR USD-GBP"},
    };
    SettingsRecord settings = DefaultSettings();
    for (const Push& push : pushes) {
        PushFrontRecentPair(settings, CurrencyCodeOf(push.domestic), CurrencyCodeOf(push.foreign));
        EXPECT_EQ(PairsText(settings), push.pairs);
    }
    EXPECT_EQ(settings.DecimalPlace, 2u);
    EXPECT_EQ(settings.LastForeignCurrency, CurrencyCodeOf("EUR"));
}

}  // namespace
