// The API served over loopback: its caching headers (strong tags, dates, the
// providers' max-age, immutable settled days), conditional requests, CORS on
// every answer, preflights and refused methods, the routes in the metrics;
// and the program's configured base.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "service/providers/provider_status.h"
#include "service/server/answer_validators.h"
#include "service/rates/quote_dates.h"
#include "tests/service/api/api_fixtures.h"
#include "tests/service/history_fixture.h"
#include "tests/service/loopback.h"
#include "tests/service/service_program.h"

namespace kelvix::service::test {
namespace {

// Starts a loopback server on construction and stops it on destruction, so each test owns a server
// for exactly its scope. The server answers from the three-provider set and the 2014 history
// store.
struct ApiServer {
    LoopbackServer loopback;
    // The store is kept here as well as handed to the loopback. A test can then write rows into
    // the store the running server reads, as ANewDayChangesTheAnswersThatReachIt does.
    std::shared_ptr<HistoryStore> store = Store2014("kelvix-api-served");
    // providers may be null. When a board is given, the consensus posted to it decides the held
    // flags in the answers, as HeldIsTheConsensusOnTheProvidersBoard shows.
    explicit ApiServer(const ProviderBoard* providers = nullptr)
    {
        // History and board are set before the server starts, so they apply from its very first
        // request.
        loopback.history = store;
        loopback.providers = providers;
        StartLoopbackServer(loopback, ThreeProviderSet());
    }
    ~ApiServer() { StopLoopbackServer(loopback); }
    // A fresh client for each call, aimed at the port the loopback was bound to.
    httplib::Client Client() const { return httplib::Client("127.0.0.1", loopback.port); }
    // A GET read as a client reads it: a 304 has no body whatever its length says.
    std::optional<Reply> Get(const std::string& target, const Fields& fields = {}) const
    {
        return GetReply(loopback.port, target, fields);
    }
};

// Reads one counter from the metrics text, or 0 when that route and status have no series yet. The
// trailing space in the series name keeps a longer label set from matching. stol then reads the
// digits up to the line's end: for example, a series line ending in "} 3" gives 3.
long Counted(const std::string& exposition, const std::string& route, const std::string& status)
{
    std::string series = "kelvix_http_requests_total{route=\"" + route + "\",status=\"" + status + "\"} ";
    std::size_t at = exposition.find(series);
    return at == std::string::npos ? 0 : std::stol(exposition.substr(at + series.size()));
}

// 31536000 s is 365 days. Settled answers may be cached for a year and never revalidated, while
// every other answer is cached for 600 s, ten minutes.
const std::string IMMUTABLE = "public, max-age=31536000, immutable";
const std::string OFFLINE = "public, max-age=600";

TEST(ApiServed, CachingHeadersAndConditionalRequests)
{
    ApiServer server;
    // The newest day held is 2014-05-06: a day three days before it is settled.
    const struct {
        const char* target;
        const char* contentType;
        const std::string& cacheControl;
    } cases[] = {
        {"/v1/latest?symbols=USD,JPY", "application/json", OFFLINE},
        {"/v1/latest?symbols=USD,JPY&format=csv", "text/csv", OFFLINE},
        {"/v1/day?date=2014-05-03", "application/json", IMMUTABLE},
        {"/v1/day?date=2014-05-04", "application/json", OFFLINE},
        {"/v1/day?date=2014-05-20", "application/json", OFFLINE},
        {"/v1/range?start=2014-02-06&end=2014-05-03&symbols=USD", "application/json", IMMUTABLE},
        {"/v1/range?start=2014-02-06&end=2014-05-03&symbols=USD&format=csv", "text/csv", IMMUTABLE},
        {"/v1/range?start=2014-02-06&end=2014-05-04&symbols=USD", "application/json", OFFLINE},
        // Starting before the first day held: an import may still fill it.
        {"/v1/range?start=2014-02-05&end=2014-05-03&symbols=USD", "application/json", OFFLINE},
        {"/v1/currencies", "application/json", OFFLINE},
        {"/v1/openapi.json", "application/json", OFFLINE},
    };
    // A strong tag is exactly sixteen lowercase hex digits in quotes, with no W/ prefix.
    const std::regex strongTag(R"("[0-9a-f]{16}")");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        auto first = server.Get(c.target);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->status, 200);
        EXPECT_EQ(first->get_header_value("Content-Type"), c.contentType);
        EXPECT_EQ(first->get_header_value("Cache-Control"), c.cacheControl);
        EXPECT_EQ(first->get_header_value("Access-Control-Allow-Origin"), "*");
        EXPECT_EQ(first->get_header_value("Access-Control-Expose-Headers"), "ETag");
        const std::string etag = first->get_header_value("ETag"), modified = first->get_header_value("Last-Modified");
        EXPECT_TRUE(std::regex_match(etag, strongTag)) << etag;
        // The parsed Last-Modified time is reused below: one second past it must already count as
        // not modified.
        std::time_t when = 0;
        EXPECT_TRUE(ParseHttpDate(modified, when)) << modified;
        // The same answer and tag from the absolute form; 304s for the tag (in
        // a list, weak) and a date after it (the history was imported within
        // the second its empty store opened), with the validators and CORS.
        auto again = server.Get(std::string("http://127.0.0.1") + c.target);
        EXPECT_EQ(again->body, first->body);
        EXPECT_EQ(again->get_header_value("ETag"), etag);
        // The first conditional lists a tag that matches nothing and then the real tag made weak.
        // Its 304 shows that each entry of the list is read and that tags are compared weakly. The
        // second conditional sends a date one second after Last-Modified.
        for (const Fields& conditional : {Fields{{"If-None-Match", "\"0000000000000000\", W/" + etag}},
                                          Fields{{"If-Modified-Since", FormatHttpDate(when + 1)}}}) {
            auto notModified = server.Get(c.target, conditional);
            EXPECT_EQ(notModified->status, 304);
            EXPECT_EQ(notModified->body, "");
            EXPECT_EQ(notModified->get_header_value("ETag"), etag);
            EXPECT_EQ(notModified->get_header_value("Cache-Control"), c.cacheControl);
            EXPECT_EQ(notModified->get_header_value("Access-Control-Allow-Origin"), "*");
        }
        // A tag that matches nothing gets the full 200 answer.
        EXPECT_EQ(server.Get(c.target, {{"If-None-Match", "\"0000000000000000\""}})->status, 200);
        // HEAD carries the same tag as GET for every route in the table.
        auto head = server.Client().Head(c.target);
        EXPECT_EQ(head->status, 200);
        EXPECT_EQ(head->get_header_value("ETag"), etag);
    }
    // Errors: JSON with CORS, no validators.
    for (const char* target : {"/v1/latest?base=ZZZ", "/v1/day?date=2014-13-01", "/v1/whatever"}) {
        auto error = server.Get(target);
        EXPECT_GE(error->status, 400) << target;
        EXPECT_EQ(error->get_header_value("Content-Type"), "application/json") << target;
        EXPECT_EQ(error->get_header_value("Access-Control-Allow-Origin"), "*") << target;
        // Error answers carry no ETag and no Cache-Control, so a client has nothing to revalidate
        // an error with.
        EXPECT_EQ(error->get_header_value("ETag"), "") << target;
        EXPECT_EQ(error->get_header_value("Cache-Control"), "") << target;
    }
}

TEST(ApiServed, ANewDayChangesTheAnswersThatReachIt)
{
    ApiServer server;
    // 2014-05-08 lies after the newest day held, 05-06, so the look-back answers it from 05-06.
    // 2014-05-02 is four days before 05-06 and therefore settled.
    auto day = server.Get("/v1/day?date=2014-05-08&symbols=JPY");
    auto settled = server.Get("/v1/day?date=2014-05-02&symbols=JPY");
    auto currencies = server.Get("/v1/currencies");
    EXPECT_NE(day->body.find("\"date\":\"2014-05-06\""), std::string::npos) << day->body;

    std::string error;
    // The record time is five seconds ahead of the clock. The expected Last-Modified below is the
    // earlier of that time and now, so a future time is never served as the date.
    const std::time_t recorded = std::time(nullptr) + 5;
    ASSERT_TRUE(RecordHistory(
        *server.store,
        {{"JPY", DayOfIso("2014-05-07"), 102.0, 0, "ecb"}, {"EUR", DayOfIso("2014-05-07"), 0.72, 0, "ecb"}}, error,
        recorded));
    // The old tag no longer matches: 05-07 now falls between 05-06 and the requested 05-08, so the
    // answer moves to it.
    auto changed =
        server.Get("/v1/day?date=2014-05-08&symbols=JPY", {{"If-None-Match", day->get_header_value("ETag")}});
    EXPECT_EQ(changed->status, 200);
    EXPECT_EQ(changed->body,
              "{\"base\":\"EUR\",\"amount\":1,\"requested\":\"2014-05-08\",\"date\":\"2014-05-07\","
              "\"rates\":{\"JPY\":141.66666666666669}}\n");  // 102 / 0.72
    // A settled day's answer keeps its bytes and tag; its date is the history's.
    auto same =
        server.Get("/v1/day?date=2014-05-02&symbols=JPY", {{"If-None-Match", settled->get_header_value("ETag")}});
    // The settled day keeps its answer even though the history changed, so the old tag still gets
    // a 304.
    EXPECT_EQ(same->status, 304);
    // The currencies follow the later of the set's and the history's dates.
    auto listed = server.Get("/v1/currencies");
    EXPECT_NE(listed->get_header_value("ETag"), currencies->get_header_value("ETag"));
    EXPECT_EQ(listed->get_header_value("Last-Modified"), FormatHttpDate(std::min(recorded, std::time(nullptr))));
    // The old Last-Modified now lies before the history's new date, so the conditional request
    // gets the full answer.
    EXPECT_EQ(
        server.Get("/v1/currencies", {{"If-Modified-Since", currencies->get_header_value("Last-Modified")}})->status,
        200);
}

// The held flags are the providers' consensus as the board shows it now: a
// change of them changes the latest answer, its tag and its date, though the
// served set stays.
TEST(ApiServed, HeldIsTheConsensusOnTheProvidersBoard)
{
    ProviderBoard board;
    ApiServer server(&board);
    const std::string target = "/v1/latest?symbols=JPY,USD";
    auto before = server.Get(target);
    // Before any consensus is posted, JPY comes from ecb and is not held. The rate is 155.59 /
    // 0.8531 = 182.3819..., yen and euro each per dollar.
    EXPECT_NE(before->body.find("\"JPY\":{\"rate\":182.38190130113705,\"provider\":\"ecb\",\"quoted_at\":"
                                "\"2025-12-17T16:00:00Z\",\"held\":false}"),
              std::string::npos)
        << before->body;
    const long long now = std::time(nullptr);
    // Posts a fresh consensus for JPY with ecb at 155.59 and oxr at 1555.9, both judged a minute
    // ago. heldBack decides whether the oxr quote is marked as held back, with its reason.
    auto judged = [&](bool heldBack) {
        auto consensus = std::make_shared<ConsensusBoard>();
        consensus->currencies.push_back(
            {"JPY",
             {{"ecb", 155.59, "12/17/2025", "4:00pm", now - 60, false, ""},
              {"oxr", 1555.9, "12/17/2025", "5:00pm", now - 60, heldBack, heldBack ? "ten times the others" : ""}}});
        PostConsensus(board, consensus);
    };
    judged(true);
    // Only the held flag changed, yet the old tag now gets a 200 because the body differs.
    auto held = server.Get(target, {{"If-None-Match", before->get_header_value("ETag")}});
    EXPECT_EQ(held->status, 200);
    EXPECT_NE(held->body.find("\"quoted_at\":\"2025-12-17T16:00:00Z\",\"held\":true},\"USD\""), std::string::npos)
        << held->body;
    EXPECT_NE(held->body.find("\"USD\":{\"rate\":1.172195522213105,\"provider\":\"ecb\",\"quoted_at\":"
                              "\"2025-12-17T16:00:00Z\",\"held\":false}"),
              std::string::npos);
    std::time_t modified = 0;
    ASSERT_TRUE(ParseHttpDate(held->get_header_value("Last-Modified"), modified));
    // The date now follows when the board was judged, at or after now, although the served set
    // kept its quote times.
    EXPECT_GE(modified, now);
    EXPECT_EQ(server.Get(target, {{"If-Modified-Since", before->get_header_value("Last-Modified")}})->status, 200);
    // The new tag is answered with a 304.
    EXPECT_EQ(server.Get(target, {{"If-None-Match", held->get_header_value("ETag")}})->status, 304);
    // Judged again, agreeing: the first answer's bytes and tag come back.
    judged(false);
    auto agreed = server.Get(target);
    // An agreeing consensus brings back byte-identical bytes and tag, so the tag follows what is
    // answered and not how often the board changed.
    EXPECT_EQ(agreed->body, before->body);
    EXPECT_EQ(agreed->get_header_value("ETag"), before->get_header_value("ETag"));
}

TEST(ApiServed, CorsPreflightsMethodsAndMetrics)
{
    ApiServer server;
    // Counts are compared as differences from this reading, so requests made earlier in the
    // process don't matter.
    const std::string before = server.Get("/metrics")->body;
    // A preflight: 204 with what a page may send, connection kept.
    httplib::Client kept = server.Client();
    // Keep-alive is asked for, so an empty Connection header on the reply shows that the server
    // did not close the connection after the 204.
    kept.set_keep_alive(true);
    auto preflight = kept.Options("/v1/range?start=2014-05-01&end=2014-05-06",
                                  {{"Origin", "https://example.org"},
                                   {"Access-Control-Request-Method", "GET"},
                                   {"Access-Control-Request-Headers", "if-none-match"}});
    ASSERT_TRUE(preflight);
    EXPECT_EQ(preflight->status, 204);
    EXPECT_EQ(preflight->body, "");
    EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), "*");
    EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Methods"), "GET, HEAD, OPTIONS");
    EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Headers"), "If-None-Match, If-Modified-Since");
    // 86400 s lets a page's browser reuse this preflight for a day.
    EXPECT_EQ(preflight->get_header_value("Access-Control-Max-Age"), "86400");
    EXPECT_EQ(preflight->get_header_value("Connection"), "");
    // Other methods: a JSON 405 naming the three, with CORS.
    auto post = server.Client().Post("/v1/latest", "", "text/plain");
    EXPECT_EQ(post->status, 405);
    EXPECT_EQ(post->get_header_value("Allow"), "GET, HEAD, OPTIONS");
    EXPECT_EQ(post->get_header_value("Access-Control-Allow-Origin"), "*");
    EXPECT_EQ(post->body,
              "{\"status\":405,\"code\":\"method_not_allowed\",\"message\":\"The API answers GET, HEAD "
              "and OPTIONS only.\"}\n");
    // The endpoints Kelvix reads are as they were: OPTIONS is refused there.
    auto options = server.Client().Options("/currency?u");
    EXPECT_EQ(options->status, 405);
    EXPECT_EQ(options->get_header_value("Allow"), "GET, HEAD");
    EXPECT_EQ(options->get_header_value("Access-Control-Allow-Origin"), "");
    EXPECT_EQ(server.Get("/currency?u")->get_header_value("Access-Control-Allow-Origin"), "");

    // Each request below adds one to a row of the table, as do the preflight and POST above. QQQ
    // is an unknown currency (404), and a range ending before its start is a 400. /v1/other is
    // counted under the route label "other".
    server.Get("/v1/latest?symbols=USD");
    server.Get("/v1/latest?symbols=QQQ");
    server.Get("/v1/day?date=2014-05-06");
    server.Get("/v1/range?start=2014-05-06&end=2014-05-01");
    server.Get("/v1/currencies");
    server.Get("/v1/openapi.json");
    server.Get("/v1/other");
    const std::string after = server.Get("/metrics")->body;
    const struct {
        const char* route;
        const char* status;
        long added;
    } counted[] = {
        {"/v1/range", "204", 1},      {"/v1/latest", "405", 1},       {"/v1/latest", "200", 1},
        {"/v1/latest", "404", 1},     {"/v1/day", "200", 1},          {"/v1/range", "400", 1},
        {"/v1/currencies", "200", 1}, {"/v1/openapi.json", "200", 1}, {"other", "404", 1},
    };
    // Every row expects exactly one more than before: the preflight counts as /v1/range 204, and
    // the POST counts as /v1/latest 405.
    for (const auto& c : counted)
        EXPECT_EQ(Counted(after, c.route, c.status) - Counted(before, c.route, c.status), c.added)
            << c.route << " " << c.status;
}

TEST(ApiProgram, TheBaseIsTheConfiguredOne)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / "kelvix-api-program";
    // Removing the directory first keeps a previous run's config or data out of this run.
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "config.json") << R"({"offline": true, "api_base": "USD"})";
    // The program runs twice over the same data directory. With the config file naming USD, the
    // base is USD; with only --offline and no config, it is EUR.
    for (const auto& [arguments, base] :
         {std::pair{std::vector<std::string>{"--config", (dir / "config.json").string()}, "USD"},
          std::pair{std::vector<std::string>{"--offline"}, "EUR"}}) {
        ServiceProgram program;
        std::vector<std::string> all = arguments;
        // Port 0 lets the system pick a free port, and the test then reaches the program through
        // program.port.
        all.insert(all.end(), {"--listen", "127.0.0.1:0", "--data-dir", (dir / "data").string()});
        ASSERT_TRUE(StartServiceProgram(program, KELVIX_SERVICE_PROGRAM, dir / "run", all));
        httplib::Client client("127.0.0.1", program.port);
        auto latest = client.Get("/v1/latest?symbols=JPY");
        ASSERT_TRUE(latest);
        // rfind with position 0 only matches at the start, so this checks that the body begins
        // with the base field.
        EXPECT_EQ(latest->body.rfind(std::string("{\"base\":\"") + base + "\",", 0), 0u) << latest->body;
        // A nonzero exit code prints the program's log to explain it.
        EXPECT_EQ(StopServiceProgram(program), 0) << ServiceProgramLog(program);
    }
}

}  // namespace
}  // namespace kelvix::service::test
