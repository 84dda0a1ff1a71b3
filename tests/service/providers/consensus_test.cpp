// Providers checked against each other: one table of answers from the three
// providers (over a feed server on loopback, through the whole refresh), each
// case read back in the served set, the status page, the metrics and the
// history.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "service/json_doc.h"
#include "service/metrics.h"
#include "service/providers/provider_schedule.h"
#include "service/server/operator_answers.h"
#include "service/server/routes.h"
#include "tests/service/feed_server.h"
#include "tests/service/fixtures.h"

namespace kelvix::service::test {
namespace {

namespace fs = std::filesystem;

enum { ECB, OXR, ERAPI };
const char* const NAMES[] = {"ecb", "oxr", "erapi"};
const char* const PATHS[] = {"/ecb.xml", "/oxr/latest.json", "/erapi/latest/USD"};

// Every refresh in the table runs at this one moment, and AnswerOf dates each provider's quotes
// relative to it, so a case's outcome depends only on its answers and their order.
constexpr long long NOW = 1751025600;  // 6/27/2025 12:00pm UTC
// Seconds in a day. It sets erapi's announced next update one day after its last one, and `4 *
// DAY` makes a quote old enough to count as stale.
constexpr long long DAY = 86400;

// A provider's answer quoting the dollar, the euro at 0.8 and JPY at jpy.
// ecb quotes 6/26 4:00pm, oxr 10:00am and erapi midnight of 6/27; oxr and
// erapi `age` seconds earlier when asked.
std::string AnswerOf(int provider, double jpy, long long age)
{
    // 32 bytes hold any double printed with %.10g, the format used for both the XML and the JSON
    // rate.
    char rate[32];
    // ecb quotes against the euro with the dollar at 1.25, so JPY per euro is jpy * 1.25. The
    // service reads it back as (jpy * 1.25) / 1.25 = jpy: for example 145 is written as 181.25 and
    // served as 145. ecb's day is fixed, so `age` has no effect on it.
    if (provider == ECB) {
        std::snprintf(rate, sizeof rate, "%.10g", jpy * 1.25);
        return std::string("<?xml version=\"1.0\"?><gesmes:Envelope "
                           "xmlns:gesmes=\"http://www.gesmes.org/xml/2002-08-01\" "
                           "xmlns=\"http://www.ecb.int/vocabulary/2002-08-01/eurofxref\"><Cube><Cube "
                           "time='2025-06-26'><Cube currency='USD' rate='1.25'/><Cube currency='JPY' rate='") +
            rate + "'/></Cube></Cube></gesmes:Envelope>";
    }
    // %.10g keeps up to 10 significant digits, so 145 * 1.0301 goes out as 149.3645 and is not cut
    // to 6 digits before the service sees it.
    std::snprintf(rate, sizeof rate, "%.10g", jpy);
    std::string rates = std::string(R"("USD":1,"EUR":0.8,"JPY":)") + rate;
    if (provider == OXR)
        return R"({"timestamp":)" + std::to_string(NOW - 7200 - age) + R"(,"base":"USD","rates":{)" + rates + "}}";
    // erapi's last update is 12 hours before NOW, less `age`. With `age` = 4 * DAY the quote lies
    // more than 3 days back, and the stale-provider cases depend on that.
    long long last = NOW - 12 * 3600 - age;
    return R"({"result":"success","base_code":"USD","time_last_update_unix":)" + std::to_string(last) +
        R"(,"time_next_update_unix":)" + std::to_string(last + DAY) + R"(,"rates":{)" + rates + "}}";
}

// One refresh of one provider. The feed is set to AnswerOf(provider, jpy, age) for that provider's
// path, and then only that provider is refreshed at NOW.
struct Step {
    int provider;
    double jpy;
    long long age = 0;  // how much older than usual its quotes are
};

struct ConsensusCase {
    const char* label;
    // A fraction, not a percent. At 0.03, 145 and 145 * 1.03 still agree, but 145 * 1.0301 is
    // held.
    double tolerance;
    std::vector<Step> steps;
    const char* served;  // provider and rate of JPY served after the steps
    const char* states;  // each provider's JPY on the status page
    const char* held;    // providers held back on a currency now (the gauge), others 0
    const char* counted; // values held back during the case (the counter's growth)
    const char* reason;  // a fragment of the held value's reason; "" for none
    const char* why;     // a fragment of why JPY is served
};

// The metrics' value of a series, or -1.
double MetricValue(const std::string& metrics, const std::string& series)
{
    // The leading newline ties the match to the start of a line, so a series whose name only ends
    // another name is not found. The offset `series.size() + 2` skips that newline and the space,
    // and stod stops at the end of the number.
    std::size_t at = metrics.find("\n" + series + " ");
    return at == std::string::npos ? -1 : std::stod(metrics.substr(at + series.size() + 2));
}

// Joins "name=value" for each provider whose value is non-zero, in NAMES order, with the value cut
// to a whole number. For example, counter growths of 1, 0 and 1 give "ecb=1 erapi=1". A missing
// gauge series reads as -1 and so would show up as "=-1".
std::string ProviderList(const std::function<double(const char*)>& value)
{
    std::string out;
    for (const char* name : NAMES)
        if (double n = value(name); n != 0)
            out += (out.empty() ? "" : " ") + std::string(name) + "=" + std::to_string(long(n));
    return out;
}

TEST(Consensus, AValueTheOtherProvidersOutvoteIsNeitherServedNorRecorded)
{
    const ConsensusCase cases[] = {
        {"three agree: the latest is served", 0.03,
         {{ECB, 145}, {OXR, 145.3}, {ERAPI, 144.9}},
         "oxr 145.3", "ecb=agrees oxr=served erapi=agrees", "", "", "", "the latest of 3 providers in agreement"},
        {"one 10% off: held against the median of the three", 0.03,
         {{ECB, 145}, {OXR, 145.3}, {ERAPI, 159.8}},
         "oxr 145.3", "ecb=agrees oxr=served erapi=held", "erapi=1", "erapi=1",
         "10.0% from 145.3, the median of ecb, oxr and erapi", "the latest of 2 providers in agreement"},
        {"the outlier answers first: served alone, then outvoted and replaced", 0.03,
         {{ERAPI, 159.8}, {ECB, 145}, {OXR, 145.3}},
         "oxr 145.3", "ecb=agrees oxr=served erapi=held", "erapi=1", "ecb=1 erapi=1",
         "the median of ecb, oxr and erapi", "the latest of 2 providers in agreement"},
        {"an outlier served alone, the latest of its day, leaves the history once outvoted", 0.03,
         {{OXR, 159.8}, {ECB, 145}, {ERAPI, 144.9}},
         "erapi 144.9", "ecb=agrees oxr=held erapi=served", "oxr=1", "ecb=1 oxr=1", "the median of ecb, oxr and erapi",
         "the latest of 2 providers in agreement"},
        {"one inverted: held, the latest of the other two served", 0.03,
         {{ECB, 145}, {OXR, 1 / 145.3}, {ERAPI, 144.9}},
         "erapi 144.9", "ecb=agrees oxr=held erapi=served", "oxr=1", "oxr=1", "from 144.9, the median",
         "the latest of 2 providers in agreement"},
        {"two disagree, no third: the one closer to the served rate stays", 0.03,
         {{ECB, 145}, {OXR, 159.8}},
         "ecb 145", "ecb=served oxr=held", "oxr=1", "oxr=1", "from ecb's 145, which is closer to the rate served (145)",
         "the only provider not held back"},
        {"two disagree the other way round: the first one served stays", 0.03,
         {{OXR, 159.8}, {ECB, 145}},
         "oxr 159.8", "ecb=held oxr=served", "ecb=1", "ecb=1", "closer to the rate served (159.8)",
         "the only provider not held back"},
        {"a provider quoting days ago is no voice: it neither outvotes nor is held", 0.03,
         {{ECB, 145}, {OXR, 159.8}, {ERAPI, 159.8, 4 * DAY}},
         "ecb 145", "ecb=served oxr=held erapi=stale", "oxr=1", "oxr=1", "closer to the rate served",
         "the only provider not held back"},
        {"a stale provider alone beside a fresh one: the fresh quote is served", 0.03,
         {{OXR, 145.3}, {ERAPI, 120, 4 * DAY}},
         "oxr 145.3", "oxr=served erapi=stale", "", "", "", "the only provider quoting it within 3 days"},
        {"exactly the tolerance apart: they agree", 0.03,
         {{ECB, 145}, {OXR, 145 * 1.03}},
         "oxr 149.35", "ecb=agrees oxr=served", "", "", "", "the latest of 2 providers in agreement"},
        {"just over the tolerance: held", 0.03,
         {{ECB, 145}, {OXR, 145 * 1.0301}},
         "ecb 145", "ecb=served oxr=held", "oxr=1", "oxr=1", "3.0% from ecb's 145", "the only provider not held back"},
        {"a wider tolerance from the configuration lets the same value through", 0.05,
         {{ECB, 145}, {OXR, 145 * 1.0301}},
         "oxr 149.364", "ecb=agrees oxr=served", "", "", "", "the latest of 2 providers in agreement"},
        {"the held provider comes back in line: no longer held", 0.03,
         {{ECB, 145}, {OXR, 145.3}, {ERAPI, 159.8}, {ERAPI, 145.1}},
         "oxr 145.3", "ecb=agrees oxr=served erapi=agrees", "", "erapi=1", "", "the latest of 3 providers in agreement"},
    };
    // One feed server serves every case. Each step sets its provider's answer just before that
    // refresh, so an answer left over from an earlier case is replaced before it could be fetched
    // again.
    FeedServer feed;
    for (const ConsensusCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh history folder for each case, so a value recorded in one case can't make the
        // history check of the next one pass or fail.
        fs::path dir = fs::path(::testing::TempDir()) / "kelvix-consensus";
        fs::remove_all(dir);
        fs::create_directories(dir);
        HistoryStore history;
        std::vector<std::string> notes;
        ASSERT_TRUE(OpenHistoryStore(history, dir.string(), notes));

        RateStore store;
        // The store starts with the dollar alone, dated long before NOW. JPY and EUR therefore
        // come only from the steps, and the first answer for JPY has nothing to replace.
        InstallRates(store, MakeSnapshot(MakeSet({{"USD", 1}}, "1/3/2000", "12:00pm")));
        ProviderRunner runner;
        runner.store = &store;
        runner.update.history = &history;
        // The order must match the enum, because RefreshProvider is given `step.provider` as the
        // index into this list. Only oxr gets a key.
        runner.configured = {{FindProvider("ecb"), feed.Url(PATHS[ECB]), "", 14400},
                             {FindProvider("oxr"), feed.Url(PATHS[OXR]), "key", 3600},
                             {FindProvider("erapi"), feed.Url(PATHS[ERAPI]), "", 3600}};
        InitProviders(runner, 0);
        SetConsensusRules(runner, c.tolerance);
        // The counter belongs to the whole process and keeps growing across cases and tests, so
        // each case compares it with countedBefore. The max with 0 turns a series that doesn't
        // exist yet (-1) into 0.
        auto counter = [](const char* name) {
            std::string metrics = RenderMetrics(ProcessMetrics(), RouteLabels(), RateGauges{});
            return std::max(0.0, MetricValue(metrics, "kelvix_consensus_held_total{provider=\"" + std::string(name) + "\"}"));
        };
        std::map<std::string, double> countedBefore;
        for (const char* name : NAMES)
            countedBefore[name] = counter(name);
        // Collects every rate the status page shows as held. At the end, none of these may appear
        // on any day of the history.
        std::set<double> heldValues;
        for (const Step& step : c.steps) {
            feed.Set(PATHS[step.provider], {200, AnswerOf(step.provider, step.jpy, step.age)});
            // Steps run in table order at the same NOW. Order alone changes the outcome: compare
            // "two disagree" with its reversed case, where the first provider served stays.
            ASSERT_TRUE(RefreshProvider(runner, std::size_t(step.provider), NOW).ok);
        }

        // The served set.
        auto snapshot = CurrentRates(store);
        const CurrencyQuote* jpy = FindQuote(snapshot->set, "JPY");
        ASSERT_NE(jpy, nullptr);
        std::ostringstream served;
        // The stream prints 6 significant digits by default, which is why the expected text reads
        // "oxr 149.364" for 145 * 1.0301.
        served << jpy->provider << " " << jpy->rate;
        EXPECT_EQ(served.str(), c.served);
        // Every provider quotes the euro at 0.8 (ecb as 1 / 1.25), so EUR stays 0.8 whichever
        // provider serves it.
        EXPECT_DOUBLE_EQ(FindQuote(snapshot->set, "EUR")->rate, 0.8);

        // The status page: each provider's latest value, which is served and why.
        auto consensus = ReadConsensus(runner.board);
        ASSERT_TRUE(consensus);
        OperatorAnswer status = BuildOperatorAnswer(ROUTE_STATUS, snapshot.get(), ReadProviderBoard(runner.board),
                                                    ProcessMetrics(), NOW, nullptr, consensus.get());
        nlohmann::json page = nlohmann::json::parse(status.body);
        const nlohmann::json* quote = nullptr;
        // Takes the JPY entry from the page's quotes; if there were several, the last one would
        // win.
        for (const nlohmann::json& q : page["quotes"])
            if (q["code"] == "JPY")
                quote = &q;
        ASSERT_NE(quote, nullptr);
        std::string states, reason;
        // The states are joined in the page's order, and the expected strings list ecb, oxr,
        // erapi, so the page must list providers in that order.
        for (const nlohmann::json& p : (*quote)["provider_quotes"]) {
            states += (states.empty() ? "" : " ") + p["provider"].get<std::string>() + "=" + p["state"].get<std::string>();
            // Keeps the reason of the last held provider. When nothing is held, reason stays ""
            // and c.reason is "" too; find("") returns 0, so that check passes.
            if (p["state"] == "held") {
                reason = p["reason"];
                heldValues.insert(p["rate"].get<double>());
            }
        }
        EXPECT_EQ(states, c.states);
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        EXPECT_NE((*quote)["why"].get<std::string>().find(c.why), std::string::npos) << (*quote)["why"];

        // The metrics: currencies held now, and the values held back.
        std::string metrics = BuildOperatorAnswer(ROUTE_METRICS, snapshot.get(), ReadProviderBoard(runner.board),
                                                  ProcessMetrics(), NOW, nullptr, consensus.get())
                                  .body;
        EXPECT_EQ(ProviderList([&](const char* name) {
                      return MetricValue(metrics, "kelvix_consensus_held_currencies{provider=\"" + std::string(name) + "\"}");
                  }),
                  c.held);
        // Growth of the held-back counter during this case. In the case where the outlier answers
        // first, ecb is counted once, because 145 was held against the 159.8 then served, before
        // oxr outvoted erapi.
        EXPECT_EQ(ProviderList([&](const char* name) { return counter(name) - countedBefore[name]; }), c.counted);

        // The history: the served value on its day, no held value on any day.
        auto recorded = CurrentHistory(history);
        const HistorySeries* series = FindSeries(*recorded, "JPY");
        ASSERT_NE(series, nullptr);
        // Finds the day of the served quote's date in the JPY series. The served rate must be
        // stored on that day exactly, with no rounding.
        auto day = std::find(series->days.begin(), series->days.end(), DayOfQuoteDate(jpy->date));
        ASSERT_NE(day, series->days.end());
        EXPECT_EQ(series->rates[std::size_t(day - series->days.begin())], jpy->rate);
        // A held value must be on no day at all. This includes the case where oxr's 159.8 was
        // served alone as the latest of its day and only then outvoted.
        for (double rate : series->rates)
            EXPECT_EQ(heldValues.count(rate), 0u) << rate;
    }
}

// A service started from its saved set counts each saved quote as the voice
// of its provider, so a restart does not let an outlier through that the
// running service held back; the bundled snapshot is no provider's voice.
TEST(Consensus, ARestartedServiceCountsItsSavedQuotesAsVoices)
{
    // Each row gives the label, the provider written into the saved quotes, and the JPY rate
    // expected to be served after oxr answers 159.8.
    const std::tuple<const char*, const char*, double> cases[] = {
        {"saved from ecb: oxr's outlier is held", "ecb", 145},
        {"bundled: oxr alone is served", "bundled", 159.8},
    };
    for (const auto& [label, savedProvider, served] : cases) {
        SCOPED_TRACE(label);
        RateSet saved = MakeSet({{"USD", 1}, {"JPY", 145}}, "6/26/2025", "4:00pm");
        for (CurrencyQuote& q : saved.quotes)
            q.provider = savedProvider;
        RateStore store;
        InstallRates(store, MakeSnapshot(saved));
        UpdateState state;
        // The board is built from the saved set alone. With "ecb" the saved 145 is a voice against
        // oxr's 159.8, so the rate served (145) stays. With "bundled" oxr is the only voice, and
        // its later quote replaces the saved one.
        state.consensus = BoardOfServedSet(saved);
        UpdateReport report;
        RateSet answer = MakeSet({{"USD", 1}, {"JPY", 159.8}}, "6/27/2025", "10:00am");
        // Only requires that the answer is not rejected as a whole. Whether JPY was held shows in
        // the served rate checked next.
        ASSERT_NE(ApplyRateSet(store, state, "oxr", answer, "", NOW, report), UPDATE_REJECTED);
        EXPECT_EQ(FindQuote(CurrentRates(store)->set, "JPY")->rate, served);
    }
}

}  // namespace
}  // namespace kelvix::service::test
