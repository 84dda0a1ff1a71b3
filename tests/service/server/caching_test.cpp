// Caching headers and conditional requests, the health and metrics
// endpoints and the JSON request log, from the parsing rules up to a server
// on a loopback port.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "service/server/answer_validators.h"
#include "service/metrics.h"
#include "service/server/operator_answers.h"
#include "service/providers/provider_schedule.h"
#include "service/server/answer_cache.h"
#include "service/server/routes.h"
#include "tests/service/feed_server.h"
#include "tests/service/fixtures.h"
#include "tests/service/loopback.h"

namespace kelvix::service::test {
namespace {

// The epoch seconds that each accepted date form in the next test must yield, and the content date
// used by the conditional-request tests.
constexpr std::time_t NOV_6_1994 = 784111777;  // Sun, 06 Nov 1994 08:49:37 GMT

// The refused forms cover another zone name, an unknown month, hour 25, a one-digit day in the
// comma form, a year before 1970, trailing text after GMT, an ISO form and the empty string.
TEST(HttpDate, ThreeFormsAreReadAndOthersRefused)
{
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", true},
        {"Sunday, 06-Nov-94 08:49:37 GMT", true},
        {"Sun Nov  6 08:49:37 1994", true},
        {"Sun, 06 Nov 1994 08:49:37 UTC", false},
        {"Sun, 06 Xyz 1994 08:49:37 GMT", false},
        {"Sun, 06 Nov 1994 25:49:37 GMT", false},
        {"Sun, 6 Nov 1994 08:49:37 GMT", false},
        {"Sun, 06 Nov 1969 08:49:37 GMT", false},
        {"Sun, 06 Nov 1994 08:49:37 GMTX", false},
        {"1994-11-06T08:49:37Z", false},
        {"", false},
    };
    for (const Case& c : cases) {
        std::time_t when = 0;
        // ParseHttpDate signals success by a nonzero return and writes the time through its second
        // argument; the time is checked only for forms it accepts.
        EXPECT_EQ(ParseHttpDate(c.text, when) != 0, c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(when, NOV_6_1994) << c.text;
        }
    }
    std::time_t back = 0;
    EXPECT_EQ(FormatHttpDate(NOV_6_1994), "Sun, 06 Nov 1994 08:49:37 GMT");
    // A round trip at a second far from the fixed sample shows that formatting and parsing agree
    // on times other than the sample.
    ASSERT_TRUE(ParseHttpDate(FormatHttpDate(1797150727), back));
    EXPECT_EQ(back, 1797150727);
}

// AnswerNotModified takes the two request headers, the answer's tag and its content time. A list
// entry matches with or without a W/ prefix, "*" matches any tag, and spaces and empty entries
// between commas are skipped. Tags are compared case-sensitively, and unquoted or comma-less lists
// match nothing. When If-None-Match is given, the date is not consulted. A date equal to or later
// than the content time means not modified; one second earlier does not.
TEST(ConditionalRequest, IfNoneMatchDecidesThenIfModifiedSince)
{
    const std::string tag = "\"0123456789abcdef\"";
    const std::time_t modified = NOV_6_1994;
    struct Case {
        const char *ifNoneMatch, *ifModifiedSince;
        bool notModified;
    } cases[] = {
        {"\"0123456789abcdef\"", "", true},
        {"W/\"0123456789abcdef\"", "", true},  // weak comparison
        {"\"aaaa\", \"0123456789abcdef\"", "", true},
        {" \"aaaa\" ,, W/\"0123456789abcdef\" ", "", true},
        {"*", "", true},
        {"\"aaaa\", \"bbbb\"", "", false},
        {"\"0123456789abcdeF\"", "", false},
        {"0123456789abcdef", "", false},               // not quoted
        {"\"aaaa\" \"0123456789abcdef\"", "", false},  // no comma: malformed
        {"\"0123456789abcdef", "", false},
        {"\"aaaa\"", "Sun, 06 Nov 1994 08:49:37 GMT", false},  // If-None-Match wins
        {"", "Sun, 06 Nov 1994 08:49:37 GMT", true},
        {"", "Sun, 06 Nov 1994 08:49:38 GMT", true},
        {"", "Sun, 06 Nov 1994 08:49:36 GMT", false},
        {"", "Sunday, 06-Nov-94 08:49:37 GMT", true},
        {"", "yesterday", false},
        {"", "", false},
    };
    // The streamed headers name the failing case, since each case runs in one loop.
    for (const Case& c : cases)
        EXPECT_EQ(AnswerNotModified(c.ifNoneMatch, c.ifModifiedSince, tag, modified), c.notModified)
            << "[" << c.ifNoneMatch << "] [" << c.ifModifiedSince << "]";
    // Content that replaced another within the same second: a date of that
    // second may come from a copy of the other, and proves nothing.
    EXPECT_FALSE(AnswerNotModified("", FormatHttpDate(modified), tag, modified, modified));
    // A date one second past the replaced content's second again proves the client's copy current.
    EXPECT_TRUE(AnswerNotModified("", FormatHttpDate(modified + 1), tag, modified, modified));
}

// AnswerMaxAge(now, nextFetch) counts the seconds left until the next fetch, capped at 3600 and
// raised to at least 60. For example, 14400 seconds left gives 3600, 59 gives 60, and an overdue
// fetch (0 or -50 left) also gives 60.
TEST(ConditionalRequest, MaxAgeLastsUntilTheSoonestNextFetch)
{
    const std::pair<long, long> cases[] = {
        {3600, 3600}, {14400, 3600}, {2400, 2400}, {60, 60}, {59, 60}, {0, 60}, {-50, 60},
    };
    for (const auto& [left, maxAge] : cases)
        EXPECT_EQ(AnswerMaxAge(1000000, 1000000 + left), maxAge) << left;
    // A next-fetch time of zero stands for no fetch scheduled at all.
    EXPECT_EQ(AnswerMaxAge(1000000, 0), OFFLINE_MAX_AGE);  // nothing scheduled
}

// A tag is derived from the rate set and the target, so two caches serving the same set agree. A
// target with no cached answer gets an empty tag.
TEST(ConditionalRequest, TagsFollowTheSetAndTheBodyNotTheInstance)
{
    RateSet a = MakeSet({{"USD", 1}, {"EUR", 0.85}}), b = MakeSet({{"USD", 1}, {"EUR", 0.86}});
    const std::string target = "/d/quotes.csv?s=USDEUR=X&f=sl1d1t1ba&e=.csv";
    AnswerCache first, second;
    auto answerA = CachedAnswer(first, MakeSnapshot(a), target);
    // 18 characters, the length of a quoted 16-character tag such as the one in the previous test.
    EXPECT_EQ(answerA->etag.size(), 18u);
    EXPECT_EQ(CachedAnswer(second, MakeSnapshot(a), target)->etag, answerA->etag);  // another instance
    EXPECT_NE(CachedAnswer(first, MakeSnapshot(a), "/currency?u")->etag, answerA->etag);
    EXPECT_NE(CachedAnswer(first, MakeSnapshot(b), target)->etag, answerA->etag);
    // Another set, even when this answer's bytes stay the same, changes the tag.
    RateSet c = MakeSet({{"USD", 1}, {"EUR", 0.85}, {"JPY", 150}});
    auto answerC = CachedAnswer(first, MakeSnapshot(c), target);
    // The answer quotes only EUR, so adding JPY to the set leaves its bytes alone while its tag
    // still changes.
    EXPECT_EQ(answerC->body, answerA->body);
    EXPECT_NE(answerC->etag, answerA->etag);
    EXPECT_TRUE(CachedAnswer(first, MakeSnapshot(c), "/nowhere")->etag.empty());
}

// A server on a loopback port whose log goes to a temporary file.
class ServedWithLog : public ::testing::Test {
protected:
    // Unless the test sets up its providers, one is to be fetched in 4 hours.
    void Start(bool withRates, LogFormat format)
    {
        // The server writes its request log here; LogText reads it back.
        log = std::tmpfile();
        if (withRates)
            InstallRates(store, MakeSnapshot(MakeSet({{"USD", 1}, {"EUR", 0.85}, {"JPY", 150}})));
        // Configure must run before Start: only when no provider is configured does Start post a
        // board with one ecb provider due in 14400 seconds, which caps max-age at 3600.
        if (runner.configured.empty()) {
            ProviderStatus ecb;
            ecb.provider = FindProvider("ecb");
            ecb.nextFetch = std::time(nullptr) + 14400;
            PostProviderBoard(runner.board, {ecb});
        }
        server = CreateServiceServer(store, ServerLimits{}, log);
        SetServerLogFormat(*server, format);
        SetServerProviders(*server, &runner.board);
        // Port 0 lets the system choose a free port, which BindServiceServer returns.
        port = BindServiceServer(*server, "127.0.0.1", 0);
        ASSERT_GT(port, 0);
        // The server loop runs on its own thread until StopServiceServer makes it return.
        thread = std::thread([this] { RunServiceServer(*server); });
    }
    void TearDown() override
    {
        // Checking joinable lets a test stop and join the server itself, as the JSON log test
        // does, without TearDown stopping it a second time.
        if (thread.joinable()) {
            StopServiceServer(*server);
            thread.join();
        }
        if (log)
            std::fclose(log);
    }
    std::optional<Reply> Get(const std::string& target, const Fields& fields = {})
    {
        return GetReply(port, target, fields);
    }
    std::string LogText()
    {
        // The flush makes the buffered log lines readable, and the rewind reads them from the
        // start; fread returning 0 ends the loop.
        std::fflush(log);
        std::rewind(log);
        std::string text;
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, log))
            text.append(buffer, n);
        return text;
    }
    // Providers fetching from feed, when a test configures them.
    void Configure(std::vector<ProviderSettings> providers)
    {
        // The runner installs the rates it accepts into this store, so answers follow its fetches.
        runner.store = &store;
        runner.configured = std::move(providers);
        InitProviders(runner, std::time(nullptr));
    }
    long MaxAge(const std::string& target)
    {
        std::string control = Get(target)->get_header_value("Cache-Control");
        // The number after "max-age=" (8 characters) is read up to the first non-digit.
        return std::atol(control.substr(control.find("max-age=") + 8).c_str());
    }
    RateStore store;
    FeedServer feed;
    ProviderRunner runner;
    std::unique_ptr<ServiceServer> server;
    std::thread thread;
    std::FILE* log = nullptr;
    int port = -1;
};

// Builds a feed answer with a timestamp, USD as base and three rates; std::to_string writes 0.9 as
// "0.900000".
std::string OxrAnswer(long long timestamp, double euro)
{
    return R"({"timestamp":)" + std::to_string(timestamp) + R"(,"base":"USD","rates":{"USD":1,"EUR":)" +
        std::to_string(euro) + R"(,"JPY":150}})";
}

// The samples of an exposition text by name and labels; every line must be
// a comment or "name{labels} value".
std::map<std::string, double> ParseExposition(const std::string& text)
{
    // Lines of a missing name read as 0 through std::map::operator[], which the tests rely on when
    // taking differences.
    std::map<std::string, double> samples;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("# HELP ", 0) == 0 || line.rfind("# TYPE ", 0) == 0)
            continue;
        // The key is everything before the last space, so a label value holding a space would
        // split wrongly; the value follows it.
        std::size_t space = line.rfind(' ');
        EXPECT_NE(space, std::string::npos) << line;
        if (space == std::string::npos)
            continue;
        std::string key = line.substr(0, space);
        // The allowed characters cover lowercase names, labels, quotes, digits and the letters of
        // the +Inf bucket bound.
        EXPECT_EQ(key.find_first_not_of("abcdefghijklmnopqrstuvwxyz_{}=\",/.0123456789+Inf"), std::string::npos)
            << line;
        // std::stod also reads "+Inf" as infinity.
        samples[key] = std::stod(line.substr(space + 1));
    }
    return samples;
}

// A fetch that fails, or brings the rates already served, changes nothing a
// client or a cache sees: the same answers, tags, dates and cache entries.
TEST_F(ServedWithLog, FailedAndUnchangedFetchesChangeNoAnswerTagDateOrCacheEntry)
{
    const std::time_t now = std::time(nullptr);
    Configure({{FindProvider("oxr"), feed.Url("/oxr"), "k", 3600}});
    Start(true, LOG_TEXT);
    feed.Set("/oxr", {200, OxrAnswer(now - 3600, 0.9)});
    // A first successful fetch at now, with quotes an hour old, sets the rates every later check
    // compares against.
    ASSERT_TRUE(RefreshProvider(runner, 0, now).ok);
    const char* const targets[] = {"/currency?u", "/d/quotes.csv?s=USDEUR=X,USDJPY=X&f=sl1d1t1ba&e=.csv"};
    std::vector<std::optional<Reply>> before;
    for (const char* target : targets)
        before.push_back(Get(target));
    std::shared_ptr<const RateSnapshot> served = CurrentRates(store);
    AnswerCache cache;
    // One render into a fresh cache, which must stay the only one after the failures and the
    // identical fetch.
    auto cachedPage = CachedAnswer(cache, served, targets[0]);

    feed.Set("/oxr", {500, "oops"});
    // Ten failures, at now + 1 through now + 10.
    for (int i = 1; i <= 10; ++i)
        EXPECT_FALSE(RefreshProvider(runner, 0, now + i).ok);
    // Meanwhile the data's age keeps growing where operators watch it.
    auto gauges = [&](long long at) {
        // The metrics body is built at a chosen time, so the age gauges can be read an hour apart
        // without waiting.
        return ParseExposition(BuildOperatorAnswer(ROUTE_METRICS, CurrentRates(store).get(),
                                                   ReadProviderBoard(runner.board), ProcessMetrics(), at)
                                   .body);
    };
    auto early = gauges(now + 100), late = gauges(now + 3700);
    for (const char* gauge :
         {"kelvix_rate_set_age_seconds", "kelvix_provider_accepted_age_seconds{provider=\"oxr\"}",
          "kelvix_provider_quote_age_seconds{provider=\"oxr\"}", "kelvix_provider_failing_seconds{provider=\"oxr\"}"})
        EXPECT_EQ(late[gauge] - early[gauge], 3600) << gauge;
    // At now + 100 the provider has been failing since its first failure at now + 1, so for 99
    // seconds.
    EXPECT_EQ(early["kelvix_provider_failing_seconds{provider=\"oxr\"}"], 99);  // failing since now + 1
    // Quotes an hour old still leave no currency stale an hour later.
    EXPECT_EQ(late["kelvix_rate_set_stale_currencies"], 0);
    feed.Set("/oxr", {200, OxrAnswer(now - 3600, 0.9)});
    EXPECT_TRUE(RefreshProvider(runner, 0, now + 11).ok);  // the same rates again

    // Equal shared pointers: the identical fetch kept the installed snapshot object instead of
    // installing a copy.
    EXPECT_EQ(CurrentRates(store), served);
    EXPECT_EQ(CachedAnswer(cache, CurrentRates(store), targets[0]), cachedPage);
    // The cache handed back its existing entry without rendering again.
    EXPECT_EQ(cache.renders, 1);
    for (std::size_t i = 0; i < std::size(targets); ++i) {
        auto after = Get(targets[i]);
        ASSERT_TRUE(after);
        EXPECT_EQ(after->body, before[i]->body);
        for (const char* header : {"ETag", "Last-Modified"})
            EXPECT_EQ(after->get_header_value(header), before[i]->get_header_value(header)) << header;
        // The tag from before the failures still revalidates.
        EXPECT_EQ(Get(targets[i], {{"If-None-Match", before[i]->get_header_value("ETag")}})->status, 304);
    }
    nlohmann::json status = nlohmann::json::parse(Get("/status")->body);
    // The last error survives the later successful fetch.
    EXPECT_EQ(status["providers"][0]["last_error"], "fetch failed (HTTP status 500)");
}

// Answers stay fresh until the soonest next fetch of any provider: a
// provider asked every minute keeps them fresh for a minute, a failing one
// until its retry.
TEST_F(ServedWithLog, MaxAgeFollowsTheSoonestProvider)
{
    const std::time_t now = std::time(nullptr);
    Configure({{FindProvider("ecb"), feed.Url("/ecb"), "", 14400}, {FindProvider("oxr"), feed.Url("/oxr"), "k", 60}});
    Start(true, LOG_TEXT);
    // Both providers are due at start, so their next fetch is at or before now and the minimum
    // applies.
    EXPECT_EQ(MaxAge("/currency?u"), MIN_MAX_AGE);  // both are due at start
    feed.Set("/ecb", {200, SourceFile("tests/fixtures/ecb/ecb-daily-2022-07-08.xml")});
    feed.Set("/oxr", {200, OxrAnswer(now - 3600, 0.9)});
    ASSERT_TRUE(RefreshProvider(runner, 0, now).ok);
    ASSERT_TRUE(RefreshProvider(runner, 1, now).ok);
    // NEAR with 1 second of slack, since time passes between the fetch and the request.
    EXPECT_NEAR(MaxAge("/currency?u"), 60, 1);
    feed.Set("/oxr", {503, ""});
    // A long interval leaves the retry after a failure as the soonest next fetch.
    runner.configured[1].intervalSeconds = 3600;
    ASSERT_FALSE(RefreshProvider(runner, 1, now).ok);
    // The first failure schedules a retry FIRST_RETRY_SECONDS later.
    EXPECT_NEAR(MaxAge("/currency?u"), FIRST_RETRY_SECONDS, 1);
    ASSERT_FALSE(RefreshProvider(runner, 1, now).ok);
    // A second failure doubles the delay; the CSV route shows every cached route follows the same
    // max-age.
    EXPECT_NEAR(MaxAge("/d/quotes.csv?s=USDEUR=X"), 2 * FIRST_RETRY_SECONDS, 1);
}

// A 304 has no body, the 200's length and keeps its connection: a third
// request on it is answered; no date of the content lies ahead of the
// answer's Date.
TEST_F(ServedWithLog, NotModifiedKeepsTheConnectionAndDatesNeverLieAhead)
{
    Start(true, LOG_TEXT);
    std::string etag = Get("/currency?u")->get_header_value("ETag");
    const std::string request = "GET /currency?u HTTP/1.1\r\nHost: kelvix\r\n";
    // Three pipelined requests on one connection: a plain one, a conditional one carrying the tag,
    // and a third with Connection: close so the exchange ends after it.
    std::string reply = RawExchange(port, request + "\r\n" + request + "If-None-Match: " + etag + "\r\n\r\n" +
                                              "GET /d/quotes.csv?s=USDEUR=X HTTP/1.1\r\nHost: k\r\nConnection: close\r\n\r\n");
    // The offsets of the second and third status lines split the reply into the 200 and the 304.
    std::size_t second = reply.find("HTTP/1.1 304 Not Modified\r\n");
    std::size_t third = reply.find("HTTP/1.1 200 OK\r\n", second);
    ASSERT_NE(second, std::string::npos) << reply;
    ASSERT_NE(third, std::string::npos) << "the connection did not serve a request after the 304: " << reply;
    std::string ok = reply.substr(0, second), notModified = reply.substr(second, third - second);
    EXPECT_EQ(ok.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    // The Content-Length line is taken from its leading CRLF to the next CRLF and looked for in
    // the 304.
    std::size_t length = ok.find("\r\nContent-Length: ");
    ASSERT_NE(length, std::string::npos);
    EXPECT_NE(notModified.find(ok.substr(length, ok.find("\r\n", length + 2) - length)), std::string::npos)
        << "the 304 carries the 200's length: " << notModified;
    EXPECT_EQ(notModified.find("Content-Type"), std::string::npos) << notModified;
    EXPECT_EQ(notModified.find("Transfer-Encoding"), std::string::npos) << notModified;
    EXPECT_EQ(notModified.find("Connection: close"), std::string::npos) << notModified;
    // The 304 must end at its blank line, so no body bytes follow its head.
    EXPECT_EQ(notModified.size(), notModified.find("\r\n\r\n") + 4) << "bytes after the 304's head";
    EXPECT_NE(reply.find("\"USDEUR=X\"", third), std::string::npos);
    for (const std::string& head : {ok, notModified}) {
        // The value starts after CRLF, the name, a colon and a space, so name.size() + 4
        // characters past the match; for "Date" that is 8.
        auto header = [&](const std::string& name) {
            std::size_t at = head.find("\r\n" + name + ": ");
            return at == std::string::npos
                ? std::string()
                : head.substr(at + name.size() + 4, head.find("\r\n", at + 2) - at - name.size() - 4);
        };
        std::time_t date = 0, modified = 0;
        ASSERT_TRUE(ParseHttpDate(header("Date"), date)) << head;
        ASSERT_TRUE(ParseHttpDate(header("Last-Modified"), modified)) << head;
        // Last-Modified never lies after the answer's own Date.
        EXPECT_LE(modified, date);
        EXPECT_EQ(header("ETag"), etag);
        // 3600 comes from the default board's provider due in 14400 seconds, capped.
        EXPECT_EQ(header("Cache-Control"), "public, max-age=3600");
    }
}

TEST_F(ServedWithLog, AnswersCarryValidatorsAndRevalidateWith304)
{
    Start(true, LOG_TEXT);
    double euro = 0.9;
    for (const char* target : {"/currency?u", "/d/quotes.csv?s=USDEUR=X,USDJPY=X&f=sl1d1t1ba&e=.csv"}) {
        auto first = Get(target);
        ASSERT_TRUE(first);
        ASSERT_EQ(first->status, 200);
        std::string etag = first->get_header_value("ETag"), modified = first->get_header_value("Last-Modified");
        EXPECT_EQ(first->get_header_value("Cache-Control"), "public, max-age=3600");
        std::time_t when = 0;
        EXPECT_TRUE(ParseHttpDate(modified, when)) << modified;
        struct Case {
            Fields headers;
            int status;
        } cases[] = {
            {{{"If-None-Match", etag}}, 304},
            {{{"If-None-Match", "\"x\""}, {"If-None-Match", "W/" + etag}}, 304},  // two fields form one list
            {{{"If-None-Match", "*"}}, 304},
            {{{"If-Modified-Since", modified}}, 304},
            {{{"If-None-Match", "\"x\""}, {"If-Modified-Since", modified}}, 200},
            {{{"If-Modified-Since", "Sun, 06 Nov 1994 08:49:37 GMT"}}, 200},
        };
        for (const Case& c : cases) {
            auto again = Get(target, c.headers);
            ASSERT_TRUE(again);
            EXPECT_EQ(again->status, c.status) << target;
            // A 304 and a 200 of the same content carry the same tag and date.
            EXPECT_EQ(again->get_header_value("ETag"), etag);
            EXPECT_EQ(again->get_header_value("Last-Modified"), modified);
            // Only the 304 has an empty body.
            EXPECT_EQ(again->body.empty(), c.status == 304);
        }
        // A new set, in a later second than the one before (a set of the same
        // second cannot be told from it by a date): the old tag and the old
        // date no longer match, at once.
        for (std::time_t second = std::time(nullptr); std::time(nullptr) == second;)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // A new EUR rate makes a set that differs from every earlier one.
        euro += 0.01;
        InstallRates(store, MakeSnapshot(MakeSet({{"USD", 1}, {"EUR", euro}, {"JPY", 150}})));
        auto changed = Get(target, {{"If-None-Match", etag}, {"If-Modified-Since", modified}});
        ASSERT_TRUE(changed);
        EXPECT_EQ(changed->status, 200);
        EXPECT_NE(changed->get_header_value("ETag"), etag);
        EXPECT_FALSE(changed->body.empty());
        // With only the date, the new set's later Last-Modified alone refuses the 304.
        auto byDate = Get(target, {{"If-Modified-Since", modified}});
        EXPECT_EQ(byDate->status, 200) << "a new set is later than the old one's Last-Modified";
    }
    // The operators' answers (the status page tells ages and the providers'
    // last fetches) are built afresh for each request and never cached.
    for (const char* target : {"/nowhere", "/healthz", "/metrics", "/status"}) {
        auto other = Get(target);
        ASSERT_TRUE(other);
        EXPECT_FALSE(other->has_header("ETag")) << target;
        if (other->status == 200) {
            EXPECT_EQ(other->get_header_value("Cache-Control"), "no-store") << target;
        }
    }
    EXPECT_EQ(Get("/status")->get_header_value("Content-Type"), "application/json");
}

TEST_F(ServedWithLog, HealthIs503WithoutASet)
{
    // Without rates, both the health check and the cached routes answer 503.
    Start(false, LOG_TEXT);
    auto health = Get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 503);
    EXPECT_EQ(Get("/currency?u")->status, 503);
    InstallRates(store, MakeSnapshot(MakeSet({{"USD", 1}, {"EUR", 0.85}})));
    health = Get("/healthz");
    EXPECT_EQ(health->status, 200);
    // The body names the number of currencies in the installed set.
    EXPECT_EQ(health->body, "ok: serving 2 currencies\n");
}

TEST_F(ServedWithLog, MetricsCountRequestsDurationsAndRefreshes)
{
    const std::time_t started = std::time(nullptr);
    Start(true, LOG_TEXT);
    const std::string page200 = "kelvix_http_requests_total{route=\"/currency\",status=\"200\"}";
    const std::string page304 = "kelvix_http_requests_total{route=\"/currency\",status=\"304\"}";
    const std::string status200 = "kelvix_http_requests_total{route=\"/status\",status=\"200\"}";
    const std::string count = "kelvix_http_request_duration_seconds_count{route=\"/currency\"}";
    const std::string refresh = "kelvix_rate_refreshes_total{provider=\"ecb\",outcome=\"ok\"}";
    // Counters are compared as differences from this reading, so requests made earlier in the
    // process do not matter.
    auto before = ParseExposition(Get("/metrics")->body);
    auto page = Get("/currency?u");
    Get("/currency?u");
    Get("/currency?u", {{"If-None-Match", page->get_header_value("ETag")}});
    Get("/status");
    // CountRefresh is called directly, with no fetch, so only its counter moves.
    CountRefresh("ecb", REFRESH_OK);
    auto reply = Get("/metrics");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->get_header_value("Content-Type"), "text/plain; version=0.0.4; charset=utf-8");
    auto after = ParseExposition(reply->body);
    const std::time_t elapsed = std::time(nullptr) - started;
    EXPECT_EQ(after[page200] - before[page200], 2);
    EXPECT_EQ(after[page304] - before[page304], 1);
    EXPECT_EQ(after[status200] - before[status200], 1);
    // The duration count includes the 304 along with the two 200s, so 3.
    EXPECT_EQ(after[count] - before[count], 3);
    EXPECT_EQ(after[refresh] - before[refresh], 1);
    EXPECT_EQ(after["kelvix_rate_set_loaded"], 1);
    EXPECT_EQ(after["kelvix_rate_set_currencies"], 3);
    EXPECT_EQ(after["kelvix_rate_set_stale_currencies"], 3);  // quoted on 12/17/2025
    // The set was installed as the test started: its age is given, and no
    // more than the seconds the test has taken.
    ASSERT_EQ(after.count("kelvix_rate_set_age_seconds"), 1u);
    // The age is read from the set's install time at the start of the test.
    EXPECT_GE(after["kelvix_rate_set_age_seconds"], 0);
    EXPECT_LE(after["kelvix_rate_set_age_seconds"], elapsed);
    // Buckets are cumulative and end with the count.
    double last = 0;
    // Each bucket is at least the one before it, and the +Inf bucket equals the count.
    for (const char* le : {"0.0005", "0.001", "0.005", "0.025", "0.1", "0.5", "2.5", "+Inf"}) {
        double n =
            after["kelvix_http_request_duration_seconds_bucket{route=\"/currency\",le=\"" + std::string(le) + "\"}"];
        EXPECT_GE(n, last) << le;
        last = n;
    }
    EXPECT_EQ(last, after[count]);
}

TEST_F(ServedWithLog, JsonLogLinesAreValidAndPrintable)
{
    // JSON log lines, one object per request.
    Start(true, LOG_JSON);
    Get("/currency?u");
    // Raw bytes in the target, as a hostile client may send them.
    httplib::Client client("127.0.0.1", port);
    // With URL encoding off, httplib sends the target's bytes as given.
    client.set_url_encode(false);
    client.Get(std::string("/caf\xc3\xa9\"\\\x7f"));
    // Stopping and joining before reading ensures both log lines are written; TearDown then finds
    // no thread to stop.
    StopServiceServer(*server);
    thread.join();
    std::istringstream lines(LogText());
    std::string line;
    std::vector<nlohmann::json> entries;
    while (std::getline(lines, line)) {
        // char may be signed, so a byte of 0x80 or above reads as negative and fails this check.
        for (char c : line)
            EXPECT_TRUE(c >= 0x20 && c < 0x7f) << line;
        // nlohmann::json::parse throws on a line that is not valid JSON, failing the test.
        entries.push_back(nlohmann::json::parse(line));
    }
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]["path"], "/currency");
    EXPECT_EQ(entries[0]["status"], 200);
    // Each raw byte, including the two bytes of the UTF-8 sequence, comes back as its own
    // character U+00XX, and the quote and backslash come back unescaped.
    EXPECT_EQ(entries[1]["path"], "/caf\u00c3\u00a9\"\\\u007f");
    EXPECT_EQ(entries[1]["status"], 400);  // a control byte (DEL) in the target
}

}  // namespace
}  // namespace kelvix::service::test
