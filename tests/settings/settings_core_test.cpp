// The in-memory settings: the defaults as the registry will hold them, the
// push-front of the recent pairs, and the currency board's kept currencies
// read from a stored value of any shape, or made from the recent pairs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "settings/board_currencies.h"
#include "settings/settings.h"
#include "tests/settings/kept_codes.h"

namespace {

// Renders each recent pair as "DOMESTIC-FOREIGN", separated by spaces and in stored order, for
// comparison with the expected strings.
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
    // Each push goes to the front and drops the last of the five pairs, so after three pushes only
    // the first two default pairs remain.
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
    // Pushing changes only RecentPairs; the other fields keep their defaults.
    EXPECT_EQ(settings.DecimalPlace, 2u);
    EXPECT_EQ(settings.LastForeignCurrency, CurrencyCodeOf("EUR"));
}

TEST(BoardCurrencies, StoredValuesAreReadAsFarAsTheyAreSound)
{
    // Codes run AAA, AAB, … through the second and third letters, 300 of them, which is more than
    // the list holds.
    std::string many;  // 300 codes: AAA, AAB, ...
    for (int i = 0; i < 300; ++i)
        many += std::string{'A', static_cast<char>('A' + i / 26 % 26), static_cast<char>('A' + i % 26), '\0'};
    const struct {
        const char* what;
        std::string bytes;
        bool read;
        const char* codes;
    } cases[] = {
        {"as written", std::string("EUR\0JPY\0GBP\0", 12), true, "EUR JPY GBP"},
        {"emptied by the user", "", true, ""},
        {"short", std::string("EU", 2), false, ""},
        {"odd length: the partial code is left", std::string("EUR\0JPY\0GB", 10), true, "EUR JPY"},
        {"unknown codes", std::string("eur\0JPY\0\xff\xfe\0\0X1\0\0CHF\0ABCD1A2\0", 28), true, "JPY CHF 1A2"},
        {"nothing but unknown codes", std::string("\0\0\0\0E\0R\0", 8), false, ""},
        {"duplicates kept once", std::string("EUR\0JPY\0EUR\0", 12), true, "EUR JPY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BoardCurrencyList list;
        // The list starts at count 3, so every case, failures included, checks that reading
        // replaces whatever the list held.
        list.count = 3;  // whatever was there goes
        EXPECT_EQ(ReadBoardCurrencies(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(), list),
                  c.read);
        EXPECT_EQ(KeptCodes(list), c.codes);
    }
    // Too long: the first codes, as many as the list holds.
    BoardCurrencyList list;
    EXPECT_TRUE(ReadBoardCurrencies(reinterpret_cast<const unsigned char*>(many.data()), many.size(), list));
    ASSERT_EQ(list.count, BOARD_CURRENCY_CAPACITY);
    EXPECT_EQ(std::memcmp(list.codes, many.data(), BOARD_CURRENCY_CAPACITY * 4), 0);
    // The list is full at capacity, so adding one more code is refused.
    EXPECT_FALSE(AddBoardCurrency(list, CurrencyCodeOf("EUR"))) << "added to a full list";
}

TEST(BoardCurrencies, DefaultIsTheRecentPairsForeignCurrencies)
{
    SettingsRecord settings = DefaultSettings();
    BoardCurrencyList list;
    // The default list is built from the foreign currencies of the recent pairs, in order, and the
    // selected foreign currency is added only when it is missing: EUR is already there, CHF is
    // appended.
    DefaultBoardCurrencies(settings, CurrencyCodeOf("EUR"), list);
    EXPECT_EQ(KeptCodes(list), "EUR GBP JPY AUD CAD");
    DefaultBoardCurrencies(settings, CurrencyCodeOf("CHF"), list);
    EXPECT_EQ(KeptCodes(list), "EUR GBP JPY AUD CAD CHF");
    // Afterwards the pairs are EUR-JPY, USD-EUR, USD-GBP, USD-JPY and the damaged fifth, which
    // gives JPY, EUR, GBP; the repeated JPY and the damaged code are skipped, and a zero selection
    // adds nothing.
    PushFrontRecentPair(settings, CurrencyCodeOf("EUR"), CurrencyCodeOf("JPY"));
    settings.RecentPairs[4].foreign = 0x01020304;  // a damaged pair
    DefaultBoardCurrencies(settings, 0, list);  // and no foreign currency selected
    EXPECT_EQ(KeptCodes(list), "JPY EUR GBP");
}

}  // namespace
