// Refresh cycles of three providers against a feed server on loopback: which
// quote wins when providers fail, lag behind each other, disagree or answer
// 429, and what the status page then says; and that quote requests are
// answered while a refresh waits on a slow provider.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "service/json_doc.h"
#include "service/providers/provider_schedule.h"
#include "service/metrics.h"
#include "service/server/status_page.h"
#include "service/server/routes.h"
#include "tests/service/feed_server.h"
#include "tests/service/fixtures.h"
#include "tests/service/loopback.h"

namespace kelvix::service::test {
namespace {

using namespace std::chrono_literals;

// Runs three providers (ecb, oxr, erapi) against a loopback feed server and checks the stored
// quotes, the status page, the schedule and the metrics after each refresh. Each Service seeds a
// RateStore with an old dollar-only set and hands it to a ProviderRunner, whose configured order
// matches this enum and PATHS. A case sets the feed's answer for a path, then calls
// RefreshProvider for that provider at the fixed NOW. The case then reads CurrentRates,
// BuildStatusPage and runner.status. A second test loads the quote route on a LoopbackServer while
// a refresh waits on a delayed feed answer.
enum { ECB, OXR, ERAPI };
// Indexed by the enum above, so the order here must stay ECB, OXR, ERAPI.
const char* const PATHS[] = {"/ecb.xml", "/oxr/latest.json", "/erapi/latest/USD"};

// A service that starts from the dollar alone, quoted long ago, with the three providers.
struct Service {
    // Seeded only with USD at 1/3/2000, so any provider quote is newer; cases where nothing is
    // accepted still find this USD, with an empty provider.
    RateStore store;
    // Its provider index is the position in configured, which is also the index into status and
    // the status page's providers array.
    ProviderRunner runner;
    explicit Service(const FeedServer& feed, int ecbInterval = 14400)
    {
        // Installed before the runner exists, so every case starts from the same single-currency
        // set.
        InstallRates(store, MakeSnapshot(MakeSet({{"USD", 1}}, "1/3/2000", "12:00pm")));
        // Set before InitProviders, since refreshes install into this store.
        runner.store = &store;
        // The ecb interval is a parameter (14400 s by default) so it can differ from the 3600 s of
        // the other two.
        runner.configured = {{FindProvider("ecb"), feed.Url(PATHS[ECB]), "", ecbInterval},
                             {FindProvider("oxr"), feed.Url(PATHS[OXR]), "test-key", 3600},
                             {FindProvider("erapi"), feed.Url(PATHS[ERAPI]), "", 3600}};
        InitProviders(runner, 0);
    }
};

constexpr long long NOW = 1751025600;  // 6/27/2025 12:00pm UTC

// The caller's rates are spliced after "USD":1, so the string must be non-empty or the JSON ends
// in a trailing comma.
std::string Oxr(long long timestamp, const std::string& rates)
{
    return R"({"timestamp":)" + std::to_string(timestamp) + R"(,"base":"USD","rates":{"USD":1,)" + rates + "}}";
}
std::string Erapi(long long last, const std::string& rates)
{
    // The next update is always last + 86400; the cases' expected next fetch of 86400 - 3600 + 60
    // follows from last = NOW - 3600.
    return R"({"result":"success","base_code":"USD","time_last_update_unix":)" + std::to_string(last) +
        R"(,"time_next_update_unix":)" + std::to_string(last + 86400) + R"(,"rates":{"USD":1,)" + rates + "}}";
}

// One refresh: the answer the feed gives on that provider's path, then RefreshProvider for it.
struct Step {
    // An index from the enum, used both for PATHS and for the runner.
    int provider;
    // Status, body, then an optional third field (the Retry-After value in the 429 cases) and a
    // fourth (1500 with the 1.5 s delay in the second test).
    Answer answer;
};

// The expected outcome after all steps: one quote checked in the store and one provider checked on
// the status page.
struct CycleCase {
    const char* label;
    std::vector<Step> steps;
    const char* code;    // the currency looked at afterwards
    const char* winner;  // its provider
    const char* quoted;  // its date and time
    // Compared with a relative tolerance of 0.1%.
    double rate;
    int statusOf;         // the provider whose status is looked at
    int failures;         // its failures in a row
    const char* error;    // fragment of its last error ("" for none)
    long long nextFetch;  // its next fetch, minus NOW
    int stale;            // currencies older than three days
};

TEST(RefreshCycles, TheNewestQuoteWinsAndTheStatusPageSaysWhatHappened)
{
    // Fixture bodies served unchanged; their dates give the quote times expected below.
    const Answer ecb{200, SourceFile("tests/fixtures/ecb/ecb-daily-2022-07-08.xml")};
    const Answer oxr{200, SourceFile("service/seeds/oxr-latest-2025-06-25.json")};
    const Answer erapi{200, SourceFile("tests/fixtures/providers/erapi-latest-USD-2025-06-26.json")};
    // A fixed time plus 60 s, minus NOW; if that time is already past, the case expects the 3600 s
    // interval instead.
    const long long erapiNext = 1750982401 + 60 - NOW;  // already past at NOW: the interval
    // The lag case serves erapi before oxr, so oxr's older EUR arrives second and must not replace
    // it. In the tie case, oxr wins although erapi answered last. In the tenfold JPY case, erapi's
    // 1600 is held back without counting as a failure (0 failures), until a second oxr quote of
    // 1590 confirms the level.
    const CycleCase cases[] = {
        {"all three answer: the newest per currency",
         {{ECB, ecb}, {OXR, oxr}, {ERAPI, erapi}},
         "EUR",
         "erapi",
         "6/26/2025 12:00am",
         0.857649,
         ERAPI,
         0,
         "",
         erapiNext < 0 ? 3600 : erapiNext,
         0},
        {"only oxr quotes Bitcoin: it stays from oxr",
         {{OXR, oxr}, {ERAPI, erapi}, {ECB, ecb}},
         "BTC",
         "oxr",
         "6/25/2025 9:00pm",
         0.000009273581,
         OXR,
         0,
         "",
         3600,
         0},
        {"a provider lagging behind never turns a quote back",
         {{ERAPI, erapi}, {OXR, oxr}, {ECB, ecb}},
         "EUR",
         "erapi",
         "6/26/2025 12:00am",
         0.857649,
         ECB,
         0,
         "",
         14400,
         0},
        {"euro rates alone: quotes three years old are counted stale",
         {{ECB, ecb}},
         "EUR",
         "ecb",
         "7/8/2022 4:00pm",
         1 / 1.0163,
         ECB,
         0,
         "",
         14400,
         32},
        {"oxr fails with 500: erapi's quotes stand, oxr backs off",
         {{ERAPI, erapi}, {OXR, {500, "oops"}}},
         "EUR",
         "erapi",
         "6/26/2025 12:00am",
         0.857649,
         OXR,
         1,
         "HTTP status 500",
         300,
         0},
        {"oxr fails twice: the back-off doubles",
         {{OXR, {500, ""}}, {OXR, {502, ""}}},
         "USD",
         "",
         "1/3/2000 12:00pm",
         1,
         OXR,
         2,
         "HTTP status 502",
         600,
         1},
        {"oxr answers 429 with Retry-After: it waits that long",
         {{OXR, {429, "{}", "5400"}}},
         "USD",
         "",
         "1/3/2000 12:00pm",
         1,
         OXR,
         1,
         "HTTP status 429",
         5400,
         1},
        {"oxr recovers: the failures are forgotten",
         {{OXR, {429, "{}", "5400"}}, {OXR, oxr}},
         "EUR",
         "oxr",
         "6/25/2025 9:00pm",
         0.857649,
         OXR,
         0,
         "HTTP status 429",
         3600,
         0},
        {"erapi says result error: refused, nothing changes",
         {{ERAPI, {200, R"({"result":"error"})"}}},
         "USD",
         "",
         "1/3/2000 12:00pm",
         1,
         ERAPI,
         1,
         "rejected (result is not success)",
         3600,
         1},
        {"erapi repeats a key: refused, and the key named",
         {{ERAPI, {200, Erapi(NOW - 3600, R"("EUR":0.87,"EUR":0.88)")}}},
         "USD",
         "",
         "1/3/2000 12:00pm",
         1,
         ERAPI,
         1,
         "rejected (key \"EUR\" given twice)",
         3600,
         1},
        {"oxr dated next week: refused whole",
         {{OXR, {200, Oxr(NOW + 7 * 86400, R"("EUR":0.9)")}}},
         "USD",
         "",
         "1/3/2000 12:00pm",
         1,
         OXR,
         1,
         "later than tomorrow",
         300,
         1},
        {"two quotes of one moment: the provider order decides, not which came last",
         {{ERAPI, {200, Erapi(NOW - 3600, R"("EUR":0.87)")}}, {OXR, {200, Oxr(NOW - 3600, R"("EUR":0.86)")}},
          {ERAPI, {200, Erapi(NOW - 3600, R"("EUR":0.87)")}}},
         "EUR",
         "oxr",
         "6/27/2025 11:00am",
         0.86,
         ERAPI,
         0,
         "",
         86400 - 3600 + 60,
         0},
        {"one provider ten times off: held back, the other's quote stands",
         {{OXR, {200, Oxr(NOW - 7200, R"("JPY":144.5)")}}, {ERAPI, {200, Erapi(NOW - 3600, R"("JPY":1600)")}}},
         "JPY",
         "oxr",
         "6/27/2025 10:00am",
         144.5,
         ERAPI,
         0,
         "",
         86400 - 3600 + 60,
         0},
        {"the second provider confirms the new level",
         {{OXR, {200, Oxr(NOW - 7200, R"("JPY":144.5)")}},
          {ERAPI, {200, Erapi(NOW - 3600, R"("JPY":1600)")}},
          {OXR, {200, Oxr(NOW - 600, R"("JPY":1590)")}}},
         "JPY",
         "oxr",
         "6/27/2025 11:50am",
         1590,
         OXR,
         0,
         "",
         3600,
         0},
    };
    // Shared by all cases; each step sets its own answer before refreshing, so answers left from
    // earlier cases are never fetched.
    FeedServer feed;
    for (const CycleCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh store and runner per case, so failure counts and back-offs do not carry over.
        Service service(feed);
        for (const Step& step : c.steps) {
            feed.Set(PATHS[step.provider], step.answer);
            // Every step uses the same NOW, so the back-off going from 300 to 600 comes from the
            // failure count, not from elapsed time.
            RefreshProvider(service.runner, step.provider, NOW);
        }
        // Held while q is used, since q points into this snapshot's set.
        auto snapshot = CurrentRates(service.store);
        const CurrencyQuote* q = FindQuote(snapshot->set, c.code);
        // Stops this case here if the currency is missing, before q is dereferenced.
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->provider, c.winner);
        EXPECT_EQ(q->date + " " + q->time, c.quoted);
        // For 0.857649 the tolerance is about 0.000858.
        EXPECT_NEAR(q->rate, c.rate, c.rate * 1e-3);

        nlohmann::json page =
            nlohmann::json::parse(BuildStatusPage(*snapshot, ReadProviderBoard(service.runner.board), NOW));
        // In the failing cases this is 1, the seeded USD from 2000.
        EXPECT_EQ(page["older_than_3_days"], c.stale);
        // Relies on the page listing providers in configured order.
        const nlohmann::json& status = page["providers"][c.statusOf];
        EXPECT_EQ(status["failures_in_row"], c.failures);
        std::string error = status["last_error"].is_null() ? "" : status["last_error"].get<std::string>();
        // An empty fragment is found at position 0, so cases expecting no error pass whatever the
        // field holds.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // Read from the runner rather than the page, as seconds after NOW.
        EXPECT_EQ(service.runner.status[c.statusOf].nextFetch - NOW, c.nextFetch);
        // Checked on the whole serialised page, not just the provider entries.
        EXPECT_EQ(page.dump().find("test-key"), std::string::npos);
    }
    // The key went to the provider, and never into what the service shows.
    EXPECT_EQ(feed.LastKey(PATHS[OXR]), "test-key");
    // Every attempt was counted for the metrics, by provider and outcome.
    const std::string metrics = RenderMetrics(ProcessMetrics(), RouteLabels(), RateGauges{});
    for (const char* line : {"provider=\"oxr\",outcome=\"ok\"", "provider=\"oxr\",outcome=\"failed\"",
                             "provider=\"oxr\",outcome=\"throttled\"", "provider=\"erapi\",outcome=\"rejected\"",
                             "provider=\"ecb\",outcome=\"ok\""})
        EXPECT_NE(metrics.find(line), std::string::npos) << line;
}

// Quote requests during a refresh that waits 1.5 s on its provider: every
// one is answered from the current set before the refresh ends. The latency
// figure goes to the log.
TEST(RefreshCycles, QuoteRequestsNeverWaitForARefresh)
{
    FeedServer feed;
    LoopbackServer loopback;
    // The served set has EUR at 0.85 from 2000, so after the refresh EUR must come from oxr.
    ASSERT_TRUE(StartLoopbackServer(loopback, MakeSet({{"USD", 1}, {"EUR", 0.85}}, "1/3/2000", "12:00pm")));
    ProviderRunner runner;
    runner.store = &loopback.store;
    // A single provider, so its index is 0.
    runner.configured = {{FindProvider("oxr"), feed.Url(PATHS[OXR]), "k", 3600}};
    InitProviders(runner, 0);
    // The fourth field delays the answer by 1500 ms, keeping the refresh busy while the load runs.
    feed.Set(PATHS[OXR], {200, SourceFile("service/seeds/oxr-latest-2025-06-25.json"), "", 1500});

    // The peer: the same load with no refresh running.
    const std::string target = "/d/quotes.csv?s=USDEUR=X";
    // The same arguments as the measured run, so the two times can be compared.
    LoadResult idle = RunQuoteLoad(loopback.port, 4, 2000, target, 1);
    // Atomic because the refresh thread writes it while this thread reads it.
    std::atomic<bool> refreshed{false};
    std::thread refresh([&] {
        RefreshProvider(runner, 0, NOW);
        refreshed = true;
    });
    // Gives the refresh thread time to start its fetch before the load begins.
    std::this_thread::sleep_for(100ms);  // the fetch is now waiting on the feed server
    LoadResult load = RunQuoteLoad(loopback.port, 4, 2000, target, 1);
    // Read as soon as the load returns: if the refresh has not ended yet, no request waited for
    // it.
    bool answeredDuringRefresh = !refreshed;
    // Joined before stopping the server, so the refresh's install has happened when the store is
    // read.
    refresh.join();
    StopLoopbackServer(loopback);

    EXPECT_TRUE(answeredDuringRefresh) << "the load took " << load.seconds << " s";
    EXPECT_EQ(load.errors, 0);
    // Shows the slow refresh still installed its set into the served store.
    EXPECT_EQ(FindQuote(CurrentRates(loopback.store)->set, "EUR")->provider, "oxr");
    // Only printed; no timing figure is asserted.
    std::printf("quote requests during a 1.5 s refresh: %ld in %.3f s, p50 %.0f us, p99 %.0f us; "
                "with no refresh: %.3f s, p50 %.0f us, p99 %.0f us; ratio of the times %.2fx\n",
                load.requests, load.seconds, load.p50Micros, load.p99Micros, idle.seconds, idle.p50Micros,
                idle.p99Micros, load.seconds / idle.seconds);
}

}  // namespace
}  // namespace kelvix::service::test
