// The currency page read back with Kelvix's own extraction rules.
#include <gtest/gtest.h>

#include "currency/page_layout.h"
#include "service/rates/bundled_snapshot.h"
#include "service/rates/currency_page.h"
#include "tests/service/fixtures.h"
#include "tests/service/kelvix_readers.h"

namespace kelvix::service::test {
namespace {

std::size_t CountOf(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    // Restarts one byte past each hit, so overlapping occurrences are counted too.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

std::string Lower(std::string text)
{
    // Only ASCII capitals change, so names are compared ignoring case, byte by byte.
    for (char& c : text)
        c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    return text;
}

RateSet LargestSet()
{
    RateSet set;
    for (int i = 0; i < int(MAX_CURRENCIES); ++i) {
        // Index i is written in base 26 as three letters: 0 gives AAA and 27 gives ABB.
        std::string code = {char('A' + i / 676), char('A' + i / 26 % 26), char('A' + i % 26)};
        // Every name is MAX_NAME_LENGTH bytes and the count is MAX_CURRENCIES, so the page is as
        // large as both limits allow; only the first quote, which becomes USD, gets rate 1.
        set.quotes.push_back({code, std::string(MAX_NAME_LENGTH, 'n'), i == 0 ? 1.0 : 2.0, "1/2/2024", "9:05am", ""});
    }
    set.quotes[0].code = "USD";
    EXPECT_TRUE(NormaliseRateSet(set));
    return set;
}

RateSet AwkwardNames()
{
    RateSet set = MakeSet({{"AAA", 2}, {"BBB", 3}, {"USD", 1}});
    // Markup characters and an empty name, which NormaliseRateSet rewrites as the
    // NamesCarryNoMarkupBytes test shows.
    set.quotes[0].name = "A <b>bold</b> \"quoted\" & value=\"x\" name";
    set.quotes[1].name = "";
    NormaliseRateSet(set);
    return set;
}

TEST(CurrencyPage, KelvixFindsEveryOptionInOrderAndTheMarkerOnce)
{
    RateSet bundled;
    ASSERT_TRUE(LoadBundledSnapshot(bundled));
    const std::pair<const char*, RateSet> cases[] = {
        {"bundled", bundled}, {"oxr seed", OxrSeedSet()}, {"awkward names", AwkwardNames()}, {"largest", LargestSet()}};
    for (const auto& [label, set] : cases) {
        SCOPED_TRACE(label);
        ASSERT_FALSE(set.quotes.empty());
        std::string page = BuildCurrencyPage(set);
        std::vector<ExtractedOption> options;
        std::size_t regionStart = 0;
        ASSERT_TRUE(ExtractOptionsWithKelvix(page, options, regionStart));
        ASSERT_EQ(options.size(), set.quotes.size());
        std::vector<int> listed(set.quotes.size());  // times each quote is an option
        for (std::size_t i = 0; i < options.size(); ++i) {
            const CurrencyQuote* quote = FindQuote(set, options[i].code);
            ASSERT_NE(quote, nullptr) << options[i].code;
            // The quote's index comes from its address within quotes, so each quote must be listed
            // exactly once.
            EXPECT_EQ(++listed[std::size_t(quote - set.quotes.data())], 1) << options[i].code;
            EXPECT_EQ(options[i].name, quote->name);
            EXPECT_FALSE(options[i].name.empty());
            // Sorted by name, whatever the case of its letters.
            if (i > 0) {
                // Equal names, as in the largest set, pass, since the order only has to be
                // non-decreasing.
                EXPECT_LE(Lower(options[i - 1].name), Lower(options[i].name));
            }
        }
        EXPECT_EQ(CountOf(page, FORM_MARKER), 1u);
        // Kelvix holds the page and its option list in one work area, and
        // writes its quote symbols over the page's first bytes while still
        // reading the codes.
        const std::size_t n = set.quotes.size();
        // The page, one more byte, and one TARGET_CURRENCY_OPTION_SIZE entry per quote must all
        // fit in WORK_AREA_SIZE.
        EXPECT_LE(page.size() + 1 + TARGET_CURRENCY_OPTION_SIZE * n, WORK_AREA_SIZE);
        // The option region must start after the bytes the quote symbols overwrite, or the codes
        // would be overwritten before they are read.
        EXPECT_GT(regionStart, QuoteSymbolAreaSize(uint32_t(n)));
    }
}

TEST(CurrencyPage, NamesCarryNoMarkupBytes)
{
    RateSet set = AwkwardNames();
    // Angle brackets and double quotes are dropped, and & becomes and.
    EXPECT_EQ(set.quotes[0].name, "A bbold/b quoted and value=x name");
    EXPECT_EQ(set.quotes[1].name, "BBB");  // an empty name becomes the code
}

TEST(CurrencyPage, OxrSeedListsAll169CurrenciesSortedWithTheDollar)
{
    RateSet set = OxrSeedSet();
    ASSERT_EQ(set.quotes.size(), 169u);
    // Sorted by code here, while the page orders its options by name.
    EXPECT_TRUE(std::is_sorted(set.quotes.begin(), set.quotes.end(),
                               [](const CurrencyQuote& a, const CurrencyQuote& b) { return a.code < b.code; }));
    ASSERT_NE(FindQuote(set, "USD"), nullptr);
    EXPECT_EQ(FindQuote(set, "USD")->name, "United States Dollar");
    EXPECT_EQ(FindQuote(set, "CRC")->name, "Costa Rican Colon");
    EXPECT_EQ(FindQuote(set, "STD")->name, "Sao Tome and Principe Dobra");
    EXPECT_EQ(FindQuote(set, "TOP")->name, "Tongan Pa'anga");
    EXPECT_EQ(FindQuote(set, "BYN")->name, "Belarusian Ruble");  // not in the older names file: its ISO name
}

}  // namespace
}  // namespace kelvix::service::test
