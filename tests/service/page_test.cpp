// The currency page read back with Kelvix's own extraction rules, and the
// names it lists currencies under.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <set>
#include <tuple>

#include "ratedata/quote_urls.h"
#include "ratedata/work_area.h"
#include "service/bundled_snapshot.h"
#include "service/common_names.h"
#include "service/currency_page.h"
#include "service/ecb_feed.h"
#include "service/iso_names.h"
#include "service/provider_schedule.h"
#include "service/quote_csv.h"
#include "tests/service/fixtures.h"
#include "tests/service/kelvix_readers.h"

namespace kelvix::service::test {
namespace {

std::size_t CountOf(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

CurrencyQuote& FindQuoteToChange(RateSet& set, const char* code)
{
    return *std::find_if(set.quotes.begin(), set.quotes.end(), [&](const CurrencyQuote& q) { return q.code == code; });
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

RateSet LargestSet()
{
    RateSet set;
    for (int i = 0; i < int(MAX_CURRENCIES); ++i) {
        std::string code = {char('A' + i / 676), char('A' + i / 26 % 26), char('A' + i % 26)};
        set.quotes.push_back({code, std::string(MAX_NAME_LENGTH, 'n'), i == 0 ? 1.0 : 2.0, "1/2/2024", "9:05am"});
    }
    set.quotes[0].code = "USD";
    EXPECT_TRUE(NormaliseRateSet(set));
    return set;
}

RateSet AwkwardNames()
{
    RateSet set = MakeSet({{"AAA", 2}, {"BBB", 3}, {"USD", 1}});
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
        std::set<std::string> codes;
        for (std::size_t i = 0; i < options.size(); ++i) {
            const CurrencyQuote* quote = FindQuote(set, options[i].code);
            ASSERT_NE(quote, nullptr) << options[i].code;
            EXPECT_TRUE(codes.insert(options[i].code).second) << options[i].code;
            EXPECT_EQ(options[i].name, quote->name);
            EXPECT_FALSE(options[i].name.empty());
            // Sorted by name, whatever the case of its letters.
            if (i > 0) {
                EXPECT_LE(Lower(options[i - 1].name), Lower(options[i].name));
            }
        }
        EXPECT_EQ(CountOf(page, FORM_MARKER), 1u);
        // Kelvix holds the page and its option list in one work area, and
        // writes its quote symbols over the page's first bytes while still
        // reading the codes.
        const std::size_t n = set.quotes.size();
        EXPECT_LE(page.size() + 1 + TARGET_CURRENCY_OPTION_SIZE * n, WORK_AREA_SIZE);
        EXPECT_GT(regionStart, QuoteSymbolAreaSize(uint32_t(n)));
    }
}

TEST(CurrencyPage, NamesCarryNoMarkupBytes)
{
    RateSet set = AwkwardNames();
    EXPECT_EQ(set.quotes[0].name, "A bbold/b quoted and value=x name");
    EXPECT_EQ(set.quotes[1].name, "BBB");  // an empty name becomes the code
}

TEST(CurrencyPage, OxrSeedListsAll169CurrenciesSortedWithTheDollar)
{
    RateSet set = OxrSeedSet();
    ASSERT_EQ(set.quotes.size(), 169u);
    EXPECT_TRUE(std::is_sorted(set.quotes.begin(), set.quotes.end(),
                               [](const CurrencyQuote& a, const CurrencyQuote& b) { return a.code < b.code; }));
    ASSERT_NE(FindQuote(set, "USD"), nullptr);
    EXPECT_EQ(FindQuote(set, "USD")->name, "United States Dollar");
    EXPECT_EQ(FindQuote(set, "CRC")->name, "Costa Rican Colon");
    EXPECT_EQ(FindQuote(set, "STD")->name, "Sao Tome and Principe Dobra");
    EXPECT_EQ(FindQuote(set, "TOP")->name, "Tongan Pa'anga");
    EXPECT_EQ(FindQuote(set, "BYN")->name, "Belarusian Ruble");  // not in the older names file: its ISO name
}

// Currencies go by the names people know them by, whatever the source of
// their rates; an operator's list still names what it lists, and ISO 4217
// names the codes no list knows.
TEST(CurrencyNames, CommonNamesFromEverySourceAndTheOperatorsListFirst)
{
    RateSet bundled, ecb, seed, listed, oxr;
    ASSERT_TRUE(LoadBundledSnapshot(bundled));
    ASSERT_TRUE(ParseEcbFeed(SourceFile("tests/fixtures/ecb/ecb-daily-2022-07-08.xml"), ecb));
    std::string error, operatorNames = R"({"JPY": "Yen of Japan"})";
    const std::string rates = R"({"timestamp": 1750885200, "rates": {"JPY": 144, "ZAR": 17.9, "BYN": 3.3}})";
    ASSERT_TRUE(ParseSeed(rates, SeedOptions{}, seed, error)) << error;
    SeedOptions withList;
    withList.namesJson = &operatorNames;
    ASSERT_TRUE(ParseSeed(rates, withList, listed, error)) << error;
    long long next;
    ASSERT_TRUE(ParseProviderAnswer("oxr", SourceFile("service/seeds/oxr-latest-2025-06-25.json"), oxr, next, error));
    const std::tuple<const char*, const RateSet*, const char*, const char*> cases[] = {
        {"bundled", &bundled, "JPY", "Japanese Yen"},
        {"bundled", &bundled, "PLN", "Polish Zloty"},
        {"bundled", &bundled, "ZAR", "South African Rand"},
        {"bundled", &bundled, "USD", "United States Dollar"},
        {"euro feed", &ecb, "HUF", "Hungarian Forint"},
        {"seed", &seed, "ZAR", "South African Rand"},
        {"seed", &seed, "BYN", "Belarusian Ruble"},
        {"operator's list", &listed, "JPY", "Yen of Japan"},
        {"operator's list", &listed, "ZAR", "South African Rand"},
        {"provider", &oxr, "CRC", "Costa Rican Colon"},
    };
    for (const auto& [label, set, code, name] : cases) {
        ASSERT_NE(FindQuote(*set, code), nullptr) << label << " " << code;
        EXPECT_EQ(FindQuote(*set, code)->name, name) << label;
    }
    // A set saved before gets the common names; an operator's name stays.
    RateSet saved = MakeSet({{"USD", 1}, {"JPY", 144}, {"ZAR", 17.9}, {"QQQ", 2}});
    FindQuoteToChange(saved, "USD").name = "US Dollar";
    FindQuoteToChange(saved, "JPY").name = "Yen";
    FindQuoteToChange(saved, "ZAR").name = "Rand of the operator";
    FindQuoteToChange(saved, "QQQ").name = "QQQ";
    EXPECT_EQ(AdoptCommonNames(saved), 2);
    EXPECT_EQ(FindQuote(saved, "USD")->name, "United States Dollar");
    EXPECT_EQ(FindQuote(saved, "JPY")->name, "Japanese Yen");
    EXPECT_EQ(FindQuote(saved, "ZAR")->name, "Rand of the operator");
    EXPECT_EQ(FindQuote(saved, "QQQ")->name, "QQQ");
}

// Every name of the bundled list reaches Kelvix whole: within the service's
// name limit, so never cut, and far within the 255 bytes that Kelvix's lists
// measure a name in.
TEST(CurrencyNames, EveryBundledNameFitsWhole)
{
    nlohmann::json list = nlohmann::json::parse(BundledNamesJson());
    ASSERT_GT(list.size(), 150u);
    for (const auto& [code, name] : list.items()) {
        std::string common = CommonCurrencyName(code);
        EXPECT_LE(common.size(), MAX_NAME_LENGTH) << code;
        EXPECT_LT(common.size(), 256u) << code;
        EXPECT_EQ(common, SanitiseName(name.get<std::string>())) << code;  // never cut
    }
}

// The names and the page's order change; the quote answers do not.
TEST(CurrencyNames, QuoteAnswersAreTheSameWhateverTheNames)
{
    RateSet common = OxrSeedSet(), iso = common;
    for (CurrencyQuote& q : iso.quotes)
        q.name = IsoCurrencyName(q.code);
    std::string query = "s=";
    for (const CurrencyQuote& q : common.quotes)
        query += "USD" + q.code + "=X,";
    query += "USDXYZ=X&f=sl1d1t1ba&e=.csv";
    std::string a, b;
    ASSERT_TRUE(BuildQuoteCsv(common, query, a));
    ASSERT_TRUE(BuildQuoteCsv(iso, query, b));
    EXPECT_EQ(a, b);
    EXPECT_NE(BuildCurrencyPage(common), BuildCurrencyPage(iso));
}

}  // namespace
}  // namespace kelvix::service::test
