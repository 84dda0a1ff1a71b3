// Seeds, the euro reference rates feed, refresh rejections and the saved set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "service/rates/bundled_snapshot.h"
#include "service/providers/ecb_feed.h"
#include "service/rates/rate_store.h"
#include "service/rates/seed_json.h"
#include "tests/service/fixtures.h"

namespace kelvix::service::test {
namespace {

// A fixed current time passed to each ApplyFeed call, so the refresh checks in these tests see the
// same clock whenever they run.
constexpr long long NOW = 1797163200;  // 2026-12-13 12:00 UTC

// Returns -1 when FindQuote finds no quote, so a missing currency fails every equality check
// against a real positive rate instead of dereferencing null.
double RateOf(const RateSet& set, const char* code)
{
    const CurrencyQuote* q = FindQuote(set, code);
    return q ? q->rate : -1;
}

TEST(Seed, FrankfurterFormIsTheBundledSnapshot)
{
    RateSet set;
    ASSERT_TRUE(LoadBundledSnapshot(set));
    // Comparing the two texts ties the snapshot compiled into the service to the seed file in the
    // source tree; editing only one of them fails here.
    EXPECT_EQ(BundledSnapshotJson(), SourceFile("service/seeds/frankfurter-latest-USD-2025-12-17.json"));
    // The 31 quotes are the 30 rates the seed lists plus the dollar, which the load adds at
    // exactly 1.
    ASSERT_EQ(set.quotes.size(), 31u);  // 30 rates and the dollar
    EXPECT_EQ(RateOf(set, "EUR"), 0.8531);
    EXPECT_EQ(RateOf(set, "USD"), 1.0);
    EXPECT_EQ(FindQuote(set, "EUR")->name, "Euro");
    EXPECT_EQ(FindQuote(set, "USD")->name, "United States Dollar");  // the bundled common name
    EXPECT_EQ(BundledNamesJson(), SourceFile("service/seeds/oxr-currencies-2016-03.json"));
    EXPECT_EQ(FindQuote(set, "EUR")->date, "12/17/2025");
    EXPECT_EQ(FindQuote(set, "EUR")->time, "4:00pm");
}

// Names come from a separate names document, and the date and time given in the options are
// stamped on the quotes, as the checks on AED show.
TEST(Seed, OxrFormWithNamesAndGivenDateAndTime)
{
    std::string names = SourceFile("service/seeds/oxr-currencies-2016-03.json");
    SeedOptions options;
    options.namesJson = &names;
    options.date = "1/2/2026";
    options.time = "10:30am";
    RateSet set;
    std::string error;
    // The error text is streamed into the failure message, so a refused seed shows its reason.
    ASSERT_TRUE(ParseSeed(SourceFile("service/seeds/oxr-latest-2025-06-25.json"), options, set, error)) << error;
    ASSERT_EQ(set.quotes.size(), 169u);
    EXPECT_EQ(RateOf(set, "AED"), 3.67246);
    // Exact equality on a rate this small means parsing must turn the decimal text into its
    // nearest double without losing digits.
    EXPECT_EQ(RateOf(set, "BTC"), 0.000009273581);
    EXPECT_EQ(FindQuote(set, "AED")->date, "1/2/2026");
    EXPECT_EQ(FindQuote(set, "AED")->time, "10:30am");
}

// Refused cases: an empty or non-JSON text, rates given as an array, a base other than the dollar,
// a rate given as a string, a lowercase or four-letter code, a negative or zero rate, a dollar
// rate other than 1, a thirteenth month, a timestamp that is not a number, and no date or time at
// all.
TEST(Seed, BadSeedsAreRefused)
{
    const char* cases[] = {
        "",
        "not json",
        "{\"rates\": []}",
        "{\"base\": \"EUR\", \"date\": \"2025-01-02\", \"rates\": {\"USD\": 1.1}}",
        "{\"date\": \"2025-01-02\", \"rates\": {\"EUR\": \"0.9\"}}",
        "{\"date\": \"2025-01-02\", \"rates\": {\"eur\": 0.9}}",
        "{\"date\": \"2025-01-02\", \"rates\": {\"EURO\": 0.9}}",
        "{\"date\": \"2025-01-02\", \"rates\": {\"EUR\": -0.9}}",
        "{\"date\": \"2025-01-02\", \"rates\": {\"EUR\": 0}}",
        "{\"date\": \"2025-01-02\", \"rates\": {\"USD\": 2}}",
        "{\"date\": \"2025-13-02\", \"rates\": {\"EUR\": 0.9}}",
        "{\"timestamp\": \"soon\", \"rates\": {\"EUR\": 0.9}}",
        "{\"rates\": {\"EUR\": 0.9}}",  // no date or time anywhere
    };
    for (const char* text : cases) {
        // A fresh set and error for each case keep one case's leftovers from hiding another's
        // result.
        RateSet set;
        std::string error;
        // Default options are used, so the last case gets no date or time from the options either.
        EXPECT_FALSE(ParseSeed(text, SeedOptions{}, set, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

// One feed fixture and what its parse must give: the date stamped on every quote, the yen-per-euro
// figure as printed, the per-dollar rates for three currencies and the quote count.
struct EcbCase {
    const char* file;
    const char* date;
    double jpyPerEuro;     // as in the file
    // Each is the per-euro rate divided by the dollars per euro: with USD 1.0163, EUR is 1 /
    // 1.0163 = 0.98396... and JPY is 138.05 / 1.0163 = 135.8358....
    double eur, jpy, gbp;  // per dollar: the rates per euro over the dollars per euro, in decimal
    std::size_t currencies;
};

TEST(EcbFeed, LatestDayInDollarsPerUnit)
{
    const EcbCase cases[] = {
        // USD 1.3486, JPY 125.32, GBP 0.87650 per euro: 1 / 1.3486 = 0.741509713777250481...,
        // 125.32 / 1.3486 = 92.9259973305650304..., 0.8765 / 1.3486 = 0.649933264125760047...
        {"ecb-daily-2010-04-20.xml", "4/20/2010", 125.32, 0.74150971377725048, 92.925997330565030, 0.64993326412576005,
         34},
        // USD 1.0163, JPY 138.05, GBP 0.84585: 1 / 1.0163 = 0.983961428711994489...,
        // 138.05 / 1.0163 = 135.835875233690839..., 0.84585 / 1.0163 = 0.832283774476040539...
        {"ecb-daily-2022-07-08.xml", "7/8/2022", 138.05, 0.98396142871199449, 135.83587523369084, 0.83228377447604054,
         32},
        // USD 1.3945, JPY 141.89, GBP 0.82115: 1 / 1.3945 = 0.717102904266762280...,
        // 141.89 / 1.3945 = 101.749731086410899..., 0.82115 / 1.3945 = 0.588849049838651846...
        {"ecb-hist-90d-2014-05-06.xml", "5/6/2014", 141.89, 0.71710290426676228, 101.74973108641090,
         0.58884904983865185, 33},
    };
    for (const EcbCase& c : cases) {
        SCOPED_TRACE(c.file);
        RateSet set;
        // A parse that fails stops this case with ASSERT, since the checks below would read an
        // empty set.
        ASSERT_TRUE(ParseEcbFeed(SourceFile(std::string("tests/fixtures/ecb/") + c.file), set));
        EXPECT_EQ(set.quotes.size(), c.currencies);  // the file's currencies, the euro, the dollar
        EXPECT_EQ(RateOf(set, "USD"), 1.0);
        // EXPECT_DOUBLE_EQ allows a few units in the last place, as the division need not round to
        // the same double as the decimal written here.
        EXPECT_DOUBLE_EQ(RateOf(set, "EUR"), c.eur);
        EXPECT_DOUBLE_EQ(RateOf(set, "JPY"), c.jpy);
        EXPECT_DOUBLE_EQ(RateOf(set, "GBP"), c.gbp);
        // A cross rate through the dollar gives back the file's euro rate.
        EXPECT_NEAR(RateOf(set, "JPY") / RateOf(set, "EUR"), c.jpyPerEuro, 1e-9);
        for (const CurrencyQuote& q : set.quotes) {
            EXPECT_EQ(q.date, c.date);
            EXPECT_EQ(q.time, "4:00pm");
        }
    }
}

// The good feed used both for a successful refresh and as the base for the broken variants.
std::string Ecb2022()
{
    return SourceFile("tests/fixtures/ecb/ecb-daily-2022-07-08.xml");
}

TEST(EcbFeed, MalformedFeedsKeepThePreviousSet)
{
    std::string good = Ecb2022();
    std::string noDollar = good;
    // 14 is the length of "currency='USD'"; if the fixture no longer holds that text, find returns
    // npos and replace throws std::out_of_range.
    noDollar.replace(noDollar.find("currency='USD'"), 14, "currency='XXX'");
    std::string badRate = good;
    // 13 is the length of "rate='138.05'"; the same rate is written in exponent form.
    badRate.replace(badRate.find("rate='138.05'"), 13, "rate='1e+02'");
    std::string badDate = good;
    // 10 is the length of the day's text; only its day changes, to 32.
    badDate.replace(badDate.find("2022-07-08"), 10, "2022-07-32");
    const std::pair<const char*, std::string> cases[] = {
        {"empty body", ""},
        {"truncated", good.substr(0, good.size() / 2)},
        {"html error page", "<html><head><title>503 Service Unavailable</title></head><body>Try later</body></html>"},
        {"no dollar", noDollar},
        {"rate in exponent form", badRate},
        {"impossible date", badDate},
        {"envelope without days", "<gesmes:Envelope xmlns:gesmes='x'><Cube></Cube></gesmes:Envelope>"}};
    RateStore store;
    InstallRates(store, MakeSnapshot(OxrSeedSet()));
    // Kept to check that every rejection leaves this exact snapshot installed.
    std::shared_ptr<const RateSnapshot> before = CurrentRates(store);
    for (const auto& [label, body] : cases) {
        UpdateState state;
        UpdateReport report;
        EXPECT_EQ(ApplyFeed(store, state, body, "", NOW, report), UPDATE_REJECTED) << label;
        EXPECT_FALSE(report.error.empty()) << label;
        // The shared pointers are compared, so the same snapshot object must still be current, not
        // merely equal rates.
        EXPECT_EQ(CurrentRates(store), before) << label;
    }
}

TEST(EcbFeed, GoodFeedUpdatesItsCurrenciesAndKeepsTheRest)
{
    RateSet older = OxrSeedSet();
    // Every seeded quote is given an old date so the feed's day is newer for all but JPY.
    for (CurrencyQuote& q : older.quotes)
        q.date = "1/2/2020";
    for (CurrencyQuote& q : older.quotes) {
        if (q.code == "JPY")
            q.date = "12/31/2024";  // quoted later than the feed's day
    }
    RateStore store;
    InstallRates(store, MakeSnapshot(older));
    UpdateState state;
    UpdateReport report;
    ASSERT_EQ(ApplyFeed(store, state, Ecb2022(), "", NOW, report), UPDATE_INSTALLED) << report.error;
    EXPECT_TRUE(report.notes.empty());  // no jump, no unknown code
    const RateSet& set = CurrentRates(store)->set;
    // The seed's 169 quotes all remain even though the feed carries far fewer currencies.
    EXPECT_EQ(set.quotes.size(), 169u);                         // no currency lost
    EXPECT_DOUBLE_EQ(RateOf(set, "EUR"), 0.98396142871199449);  // updated from the feed: 1 / 1.0163 per euro
    EXPECT_EQ(FindQuote(set, "EUR")->date, "7/8/2022");
    EXPECT_EQ(RateOf(set, "AED"), 3.67246);  // not in the feed: kept
    EXPECT_EQ(FindQuote(set, "AED")->date, "1/2/2020");
    // JPY keeps its later date; the quote dated after the feed's day is left as it was.
    EXPECT_EQ(FindQuote(set, "JPY")->date, "12/31/2024");              // newer than the feed: kept
    // Names come from the installed set, not from the feed.
    EXPECT_EQ(FindQuote(set, "GBP")->name, "British Pound Sterling");  // served names stay
}

TEST(SavedSet, RoundTripAndDamagedFiles)
{
    std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "kelvix-saved-set";
    // Removing the folder first keeps a file left by an earlier run from being loaded.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    RateSet set = OxrSeedSet();
    std::string error;
    ASSERT_TRUE(SaveRateSetFile(dir.string(), set, error)) << error;
    RateSet back;
    ASSERT_TRUE(LoadRateSetFile(dir.string(), back, error)) << error;
    ASSERT_EQ(back.quotes.size(), set.quotes.size());
    for (std::size_t i = 0; i < set.quotes.size(); ++i) {
        EXPECT_EQ(back.quotes[i].code, set.quotes[i].code);
        EXPECT_EQ(back.quotes[i].name, set.quotes[i].name);
        // Exact equality requires the saved text to carry enough digits to read back the identical
        // double.
        EXPECT_EQ(back.quotes[i].rate, set.quotes[i].rate);  // exact round trip
        // Date and time are compared as one joined string.
        EXPECT_EQ(back.quotes[i].date + back.quotes[i].time, set.quotes[i].date + set.quotes[i].time);
    }
    std::string text = SerialiseRateSet(set);
    // Damaged texts: half the file, an empty object, an empty array, and the dollar's quoted code
    // in lowercase.
    const std::string damaged[] = {text.substr(0, text.size() / 2), "{}", "[]",
                                   std::string(text).replace(text.find("\"USD\""), 5, "\"usd\"")};
    for (const std::string& bad : damaged)
        EXPECT_FALSE(ParseSavedRateSet(bad, back));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace kelvix::service::test
