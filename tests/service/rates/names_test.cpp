// The names currencies go by on the page: as people know them, whatever the
// source of their rates, with the operator's list first and ISO 4217's names
// for codes no list knows; every name whole, and the quote answers untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <tuple>

#include "service/rates/bundled_snapshot.h"
#include "service/rates/common_names.h"
#include "service/rates/currency_page.h"
#include "service/providers/ecb_feed.h"
#include "service/rates/iso_names.h"
#include "service/providers/provider_schedule.h"
#include "service/rates/quote_csv.h"
#include "tests/service/fixtures.h"

namespace kelvix::service::test {
namespace {

CurrencyQuote& FindQuoteToChange(RateSet& set, const char* code)
{
    return *std::find_if(set.quotes.begin(), set.quotes.end(), [&](const CurrencyQuote& q) { return q.code == code; });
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
