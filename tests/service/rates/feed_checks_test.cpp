// The checks every incoming rate set passes: the date window, repeated codes,
// the rate bounds, unknown codes, and quotes held back after a tenfold jump.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "service/providers/ecb_feed.h"
#include "service/rates/iso_names.h"
#include "service/rates/rate_checks.h"
#include "service/rates/rate_store.h"
#include "service/rates/seed_json.h"

namespace kelvix::service::test {
namespace {

// Every ApplyFeed and CheckIncomingSet call gets this clock, so the date-window cases depend only
// on it and not on when the test runs.
constexpr long long NOW = 1797163200;  // 2026-12-13 12:00 UTC

using Rates = std::vector<std::pair<std::string, std::string>>;

// A reference rates document of one day; rates are per euro, as text.
std::string EcbDay(const std::string& isoDate, const Rates& rates)
{
    // Rates go in as unparsed text, so a case can spell out a value, such as thirty decimal
    // places, exactly as a provider might write it.
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gesmes:Envelope "
                      "xmlns:gesmes=\"http://www.gesmes.org/xml/2002-08-01\""
                      " xmlns=\"http://www.ecb.int/vocabulary/2002-08-01/eurofxref\"><Cube><Cube time='" +
        isoDate + "'>\n";
    for (const auto& [code, rate] : rates)
        xml += "<Cube currency='" + code + "' rate='" + rate + "'/>\n";
    return xml + "</Cube></Cube></gesmes:Envelope>\n";
}

const Rates BASE = {{"USD", "1.1"}, {"JPY", "160"}, {"GBP", "0.85"}, {"CHF", "0.93"}};

Rates With(Rates rates, const std::string& code, const std::string& rate)
{
    rates.emplace_back(code, rate);
    return rates;
}

// The first codes, in order, that no table of names knows.
Rates MadeUpCodes(std::size_t count)
{
    // Starts from BASE, then walks every three-letter code in alphabetical order; the
    // hostile-feeds test expects the first unknown ones to be AAA, AAB and AAC.
    Rates rates = BASE;
    for (char a = 'A'; a <= 'Z'; ++a)
        for (char b = 'A'; b <= 'Z'; ++b)
            for (char c = 'A'; c <= 'Z'; ++c) {
                std::string code{a, b, c};
                // The size test counts BASE too, so exactly count codes are added when that many
                // unknown ones exist; the loops still run through every code after that.
                if (rates.size() < BASE.size() + count && !IsKnownCurrencyCode(code))
                    rates.emplace_back(code, "2.5");
            }
    return rates;
}

// Each Service starts from one installed feed of BASE, so every case updates an existing snapshot,
// and a rejected case can be checked to have left that snapshot in place.
struct Service {
    RateStore store;
    UpdateState state;
    Service()
    {
        UpdateReport report;
        EXPECT_EQ(ApplyFeed(store, state, EcbDay("2026-12-10", BASE), "", NOW, report), UPDATE_INSTALLED)
            << report.error;
    }
    const RateSet& Set() { return CurrentRates(store)->set; }
    double Rate(const char* code)
    {
        const CurrencyQuote* q = FindQuote(Set(), code);
        // -1 marks a code missing from the set, so a comparison with a positive expected rate
        // fails instead of dereferencing null.
        return q ? q->rate : -1;
    }
};

struct FeedCase {
    const char* label;
    std::string feed;
    int result;
    std::size_t notes;  // lines logged besides the outcome (one for all skipped codes)
};

TEST(FeedChecks, HostileFeedsAreRejectedWholeOrLoseOnlyTheirUnknownCodes)
{
    // Read together, the cases show that a feed dated the day after NOW is installed but one two
    // or more days ahead is rejected. A repeated code rejects the whole feed even when its first
    // copy is ordinary, and so does any rate out of bounds; only unknown codes are dropped one by
    // one, with a single note.
    const FeedCase cases[] = {
        {"dated 2026-12-31, after tomorrow", EcbDay("2026-12-31", BASE), UPDATE_REJECTED, 0},
        {"dated 9999-12-31", EcbDay("9999-12-31", BASE), UPDATE_REJECTED, 0},
        {"dated tomorrow", EcbDay("2026-12-14", BASE), UPDATE_INSTALLED, 0},
        {"dated the day after tomorrow", EcbDay("2026-12-15", BASE), UPDATE_REJECTED, 0},
        {"USD twice", EcbDay("2026-12-11", With(BASE, "USD", "0.0001")), UPDATE_REJECTED, 0},
        {"JPY twice", EcbDay("2026-12-11", With(BASE, "JPY", "1820000")), UPDATE_REJECTED, 0},
        {"USD 1e-30 per euro", EcbDay("2026-12-11", {{"USD", "0.000000000000000000000000000001"}, {"JPY", "160"}}),
         UPDATE_REJECTED, 0},
        {"USD 1e15 per euro", EcbDay("2026-12-11", {{"USD", "1000000000000000"}, {"JPY", "160"}}), UPDATE_REJECTED, 0},
        {"USD 9e14 per euro", EcbDay("2026-12-11", {{"USD", "900000000000000"}, {"JPY", "160"}}), UPDATE_REJECTED, 0},
        {"JPY 2e12 per dollar", EcbDay("2026-12-11", {{"USD", "1"}, {"JPY", "2000000000000"}}), UPDATE_REJECTED, 0},
        {"900 made-up codes", EcbDay("2026-12-11", MadeUpCodes(900)), UPDATE_INSTALLED, 1},
    };
    for (const FeedCase& c : cases) {
        SCOPED_TRACE(c.label);
        Service service;
        // Kept so that, for rejected feeds, the store can be checked to still hold this very
        // snapshot object, not merely equal rates.
        std::shared_ptr<const RateSnapshot> before = CurrentRates(service.store);
        UpdateReport report;
        EXPECT_EQ(ApplyFeed(service.store, service.state, c.feed, "", NOW, report), c.result);
        EXPECT_EQ(report.notes.size(), c.notes);
        if (c.notes) {
            // Only the first 38 characters are compared: the count and the first three codes; the
            // rest of the list is not checked.
            EXPECT_EQ(report.notes[0].substr(0, 38), "skipped 900 unknown codes: AAA AAB AAC") << report.notes[0];
        }
        // An error is set exactly when the feed is rejected; an installed feed that skipped codes
        // still leaves it empty.
        EXPECT_EQ(report.error.empty(), c.result != UPDATE_REJECTED);
        if (c.result == UPDATE_REJECTED) {
            EXPECT_EQ(CurrentRates(service.store), before);
        }
        EXPECT_EQ(service.Set().quotes.size(), 5u);  // USD, EUR, JPY, GBP, CHF: nothing made up added
    }
}

TEST(FeedChecks, AKnownCodeNewToTheSetAndTheOperatorsCodesAreAdded)
{
    Service service;
    // QQQ is not a known code but the operator lists it, so it is kept with no note; SEK is known
    // and merely absent from the seeded set.
    service.state.operatorCodes = {"QQQ"};
    UpdateReport report;
    ASSERT_EQ(ApplyFeed(service.store, service.state, EcbDay("2026-12-11", With(With(BASE, "SEK", "11"), "QQQ", "3")),
                        "", NOW, report),
              UPDATE_INSTALLED);
    EXPECT_TRUE(report.notes.empty());
    // The feed's 11 SEK per euro divided by its 1.1 dollars per euro gives 10 per dollar, so
    // quotes are stored per dollar.
    EXPECT_DOUBLE_EQ(service.Rate("SEK"), 10.0);
    EXPECT_DOUBLE_EQ(service.Rate("QQQ"), 2.7272727272727273);  // 3 per euro over 1.1 dollars per euro
}

// One step of a scenario: a provider's quote of JPY per euro on a day (the
// dollar at 1 per euro), the JPY then served, and whether it was held back.
struct Step {
    const char* date;
    const char* jpy;
    // The JPY per dollar expected after this step; with the dollar at 1 per euro it equals the
    // per-euro quote that is served.
    double served;
    bool held;
    const char* provider = "feed";
};

struct JumpCase {
    const char* label;
    std::vector<Step> steps;
};

TEST(FeedChecks, TenfoldJumpsWaitForASecondSighting)
{
    // Read together, the cases show that a change of exactly ten times up or down is taken at
    // once. A larger one is held until a later set confirms a level close to it, and a return to
    // the old level drops the held value. A second, different held level replaces the first. The
    // same provider's identical set confirms nothing, but another provider's set does.
    const JumpCase cases[] = {
        {"exactly tenfold is taken at once", {{"2026-12-10", "150", 150, false}, {"2026-12-11", "1500", 1500, false}}},
        {"exactly a tenth is taken at once", {{"2026-12-10", "1500", 1500, false}, {"2026-12-11", "150", 150, false}}},
        {"a jump confirmed by the next day",
         {{"2026-12-10", "150", 150, false}, {"2026-12-11", "1600", 150, true}, {"2026-12-12", "1620", 1620, false}}},
        {"one stray value is held, then forgotten",
         {{"2026-12-10", "150", 150, false},
          {"2026-12-11", "1600", 150, true},
          {"2026-12-12", "151", 151, false},
          {"2026-12-13", "1610", 151, true}}},
        {"the same document fetched twice confirms nothing",
         {{"2026-12-10", "150", 150, false}, {"2026-12-11", "1600", 150, true}, {"2026-12-11", "1600", 150, true}}},
        {"a different new level is held anew",
         {{"2026-12-10", "150", 150, false},
          {"2026-12-11", "1600", 150, true},
          {"2026-12-12", "3000", 150, true},
          {"2026-12-13", "3010", 3010, false}}},
        {"redenomination: 10,000 old units become one",
         {{"2026-12-10", "40000", 40000, false},
          {"2026-12-11", "4", 40000, true},
          {"2026-12-12", "4.01", 4.01, false}}},
        // Quotes of one moment: ecb comes first in the provider order, so its values are served.
        {"a second provider confirms the same day",
         {{"2026-12-10", "150", 150, false, "oxr"},
          {"2026-12-11", "1600", 150, true, "oxr"},
          {"2026-12-11", "1590", 1590, false, "ecb"}}},
    };
    for (const JumpCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case begins from an empty store and state, so its first step installs with no
        // earlier level to compare against.
        RateStore store;
        UpdateState state;
        int day = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.date);
            // The rest of the feed moves every step and is always taken.
            std::string gbp = std::to_string(0.8 + 0.01 * ++day);
            // GBP steps through 0.81, 0.82 and so on, written by to_string with six decimals and
            // read back by stod for the check below.
            RateSet incoming;
            ASSERT_TRUE(ParseEcbFeed(EcbDay(step.date, {{"USD", "1"}, {"JPY", step.jpy}, {"GBP", gbp}}), incoming));
            UpdateReport report;
            // A held quote does not reject the set: every step must still install, with the hold
            // reported in a note.
            ASSERT_NE(ApplyRateSet(store, state, step.provider, incoming, "", NOW, report), UPDATE_REJECTED)
                << report.error;
            const RateSet& set = CurrentRates(store)->set;
            EXPECT_DOUBLE_EQ(FindQuote(set, "JPY")->rate, step.served);
            EXPECT_DOUBLE_EQ(FindQuote(set, "GBP")->rate, std::stod(gbp));
            bool held = !report.notes.empty() && report.notes[0].find("held back JPY") == 0;
            EXPECT_EQ(held, step.held);
            // The log line names both levels.
            if (held) {
                // The new level must appear as the provider wrote it, for example to 1600, not
                // reformatted.
                EXPECT_NE(report.notes[0].find("to " + std::string(step.jpy)), std::string::npos) << report.notes[0];
            }
        }
    }
}

// Seeds and saved sets meet the same rules as the feed.
struct SourceCase {
    const char* label;
    bool seed;  // else a saved set
    std::string text;
    bool accepted;
    std::size_t skipped;
};

// Built through NormaliseRateSet and SerialiseRateSet, so the text is in the form that
// ParseSavedRateSet reads back.
std::string SavedSet(const std::string& date, const std::string& extraCode, const std::string& extraName)
{
    RateSet set;
    set.quotes = {{"USD", "US Dollar", 1, date, "4:00pm"}, {"JPY", "Yen", 150, date, "4:00pm"}};
    if (!extraCode.empty())
        set.quotes.push_back({extraCode, extraName, 2, date, "4:00pm"});
    NormaliseRateSet(set);
    return SerialiseRateSet(set);
}

TEST(SetChecks, SeedsAndSavedSetsMeetTheFeedsRules)
{
    const SourceCase cases[] = {
        {"seed dated 2026-12-31", true, R"({"date": "2026-12-31", "rates": {"JPY": 150}})", false, 0},
        {"seed dated 9999-12-31", true, R"({"date": "9999-12-31", "rates": {"JPY": 150}})", false, 0},
        {"seed with USD twice", true, R"({"date": "2026-12-10", "rates": {"USD": 1, "JPY": 150, "USD": 1}})", false, 0},
        {"seed with JPY twice", true, R"({"date": "2026-12-10", "rates": {"JPY": 150, "JPY": 1820000}})", false, 0},
        {"seed with JPY at 2e12", true, R"({"date": "2026-12-10", "rates": {"JPY": 2e12}})", false, 0},
        {"seed with JPY at 1e-13", true, R"({"date": "2026-12-10", "rates": {"JPY": 1e-13}})", false, 0},
        {"seed with a made-up code", true, R"({"date": "2026-12-10", "rates": {"JPY": 150, "QQQ": 2}})", true, 1},
        {"saved set dated 12/31/9999", false, SavedSet("12/31/9999", "", ""), false, 0},
        {"saved set with a code named as itself", false, SavedSet("12/10/2026", "QQQ", "QQQ"), true, 1},
        {"saved set with a code the operator named", false, SavedSet("12/10/2026", "QQQ", "Operator Money"), true, 0},
    };
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.label);
        RateSet set;
        std::string error;
        bool parsed = c.seed ? ParseSeed(c.text, SeedOptions{}, set, error) : ParseSavedRateSet(c.text, set);
        // The name table comes from the set itself. The cases show that a code whose name is just
        // the code is dropped as unknown with one note, while one the operator gave a real name is
        // kept.
        std::set<std::string> named = CodesWithNames(set);
        std::vector<std::string> notes;
        SetRules rules{NOW, &named, nullptr};
        // The && skips CheckIncomingSet when parsing fails, so those cases must expect no notes.
        EXPECT_EQ(parsed && CheckIncomingSet(set, rules, notes, error), c.accepted);
        EXPECT_EQ(notes.size(), c.skipped);
        if (c.accepted) {
            EXPECT_EQ(FindQuote(set, "QQQ") != nullptr, c.skipped == 0);
        }
    }
}

}  // namespace
}  // namespace kelvix::service::test
