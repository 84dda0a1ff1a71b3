// Caching headers and conditional requests, the health and metrics
// endpoints and the JSON request log, from the parsing rules up to a server
// on a loopback port.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "service/answer_validators.h"
#include "service/metrics.h"
#include "service/service_routes.h"
#include "tests/service/fixtures.h"
#include "tests/service/loopback.h"

namespace kelvix::service::test {
namespace {

constexpr std::time_t NOV_6_1994 = 784111777;  // Sun, 06 Nov 1994 08:49:37 GMT

// All three accepted forms name the same instant, NOV_6_1994; the refused cases differ from a good
// form in one respect each: a zone other than GMT, an unknown month, hour 25, an unpadded day, a
// year before 1970, trailing characters, an ISO 8601 text or an empty string.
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
        // Success is read as a nonzero result, and the parsed time is checked only then, since a
        // refused text gives no meaningful value in when.
        EXPECT_EQ(ParseHttpDate(c.text, when) != 0, c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(when, NOV_6_1994) << c.text;
        }
    }
    std::time_t back = 0;
    EXPECT_EQ(FormatHttpDate(NOV_6_1994), "Sun, 06 Nov 1994 08:49:37 GMT");
    // Formatting and then parsing a second, later instant must give back the same number of
    // seconds, so the two functions agree beyond the fixed sample.
    ASSERT_TRUE(ParseHttpDate(FormatHttpDate(1797150727), back));
    EXPECT_EQ(back, 1797150727);
}

// An empty string stands for an absent field. Tags must match exactly and case-sensitively, with
// an optional W/ prefix, inside a comma list that may hold spaces and empty elements. When
// If-None-Match is present and fails, If-Modified-Since is not consulted; otherwise the date must
// be at or after the modification time (:37 and :38 pass, :36 fails).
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
    for (const Case& c : cases)
        EXPECT_EQ(AnswerNotModified(c.ifNoneMatch, c.ifModifiedSince, tag, modified), c.notModified)
            << "[" << c.ifNoneMatch << "] [" << c.ifModifiedSince << "]";
}

// With a 14400 s schedule the result is the time left until the next refresh, capped at 3600 and
// never below 60. 12000 elapsed leaves 2400; 14390 leaves 10, raised to 60; 28000 is 13600 into
// the second cycle, leaving 800. A negative elapsed time behaves like 0, and a zero interval gives
// OFFLINE_MAX_AGE.
TEST(ConditionalRequest, MaxAgeFollowsTheRefreshSchedule)
{
    struct Case {
        long elapsed, interval, maxAge;
    } cases[] = {
        {0, 14400, 3600}, {12000, 14400, 2400}, {14390, 14400, 60},        {14400, 14400, 3600}, {28000, 14400, 800},
        {0, 600, 600},    {-50, 600, 600},      {100, 0, OFFLINE_MAX_AGE}, {5, 30, 60},
    };
    // Each case puts the first time elapsed seconds after the second.
    for (const Case& c : cases)
        EXPECT_EQ(AnswerMaxAge(1000000 + c.elapsed, 1000000, c.interval), c.maxAge) << c.elapsed << " " << c.interval;
}

TEST(ConditionalRequest, TagsFollowTheSetAndTheBodyNotTheInstance)
{
    RateSet a = MakeSet({{"USD", 1}, {"EUR", 0.85}}), b = MakeSet({{"USD", 1}, {"EUR", 0.86}});
    const std::string target = "/d/quotes.csv?s=USDEUR=X&f=sl1d1t1ba&e=.csv";
    AnswerCache first, second;
    auto answerA = CachedAnswer(first, MakeSnapshot(a), target);
    // 18 characters is a quoted 16-character tag, the shape the conditional-request cases use.
    EXPECT_EQ(answerA->etag.size(), 18u);
    // A fresh AnswerCache with the same set and target gives the same tag, so the tag comes from
    // content and not from one cache's state.
    EXPECT_EQ(CachedAnswer(second, MakeSnapshot(a), target)->etag, answerA->etag);  // another instance
    EXPECT_NE(CachedAnswer(first, MakeSnapshot(a), "/currency?u")->etag, answerA->etag);
    EXPECT_NE(CachedAnswer(first, MakeSnapshot(b), target)->etag, answerA->etag);
    // Another set, even when this answer's bytes stay the same, changes the tag.
    RateSet c = MakeSet({{"USD", 1}, {"EUR", 0.85}, {"JPY", 150}});
    auto answerC = CachedAnswer(first, MakeSnapshot(c), target);
    EXPECT_EQ(answerC->body, answerA->body);
    // Adding JPY leaves this USDEUR body unchanged, yet the tag moves, so the tag covers the whole
    // set.
    EXPECT_NE(answerC->etag, answerA->etag);
    // A target the service does not answer gets no tag at all.
    EXPECT_TRUE(CachedAnswer(first, MakeSnapshot(c), "/nowhere")->etag.empty());
}

// A server on a loopback port whose log goes to a temporary file.
class ServedWithLog : public ::testing::Test {
protected:
    // The log file must exist before the server is created because the server is handed it. Port 0
    // lets the system pick a free port. If the ASSERT fails, Start returns before the thread
    // starts, and TearDown then skips the stop and join. The 14400 s schedule is what makes a
    // fresh set's max-age 3600.
    void Start(bool withRates, LogFormat format)
    {
        log = std::tmpfile();
        if (withRates)
            InstallRates(store, MakeSnapshot(MakeSet({{"USD", 1}, {"EUR", 0.85}, {"JPY", 150}})));
        server = CreateServiceServer(store, ServerLimits{}, log);
        SetServerLogFormat(*server, format);
        SetServerRefreshSchedule(*server, 14400);
        port = BindServiceServer(*server, "127.0.0.1", 0);
        ASSERT_GT(port, 0);
        thread = std::thread([this] { RunServiceServer(*server); });
    }
    // The thread is joinable only if Start got as far as launching it and no test has already
    // stopped and joined it, so the server is never stopped twice.
    void TearDown() override
    {
        if (thread.joinable()) {
            StopServiceServer(*server);
            thread.join();
        }
        if (log)
            std::fclose(log);
    }
    // A new client per call; the Result is false when the connection or request fails, which
    // callers check with ASSERT_TRUE.
    httplib::Result Get(const std::string& target, const httplib::Headers& headers = {})
    {
        httplib::Client client("127.0.0.1", port);
        return client.Get(target, headers);
    }
    std::string LogText()
    {
        // The flush makes the server's buffered writes visible, and the rewind makes the read
        // start from the first line. The loop ends when fread returns 0.
        std::fflush(log);
        std::rewind(log);
        std::string text;
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, log))
            text.append(buffer, n);
        return text;
    }
    RateStore store;
    std::unique_ptr<ServiceServer> server;
    std::thread thread;
    std::FILE* log = nullptr;
    int port = -1;
};

TEST_F(ServedWithLog, AnswersCarryValidatorsAndRevalidateWith304)
{
    Start(true, LOG_TEXT);
    double euro = 0.9;
    // Each pass covers one cached route and ends by installing a new set.
    for (const char* target : {"/currency?u", "/d/quotes.csv?s=USDEUR=X,USDJPY=X&f=sl1d1t1ba&e=.csv"}) {
        auto first = Get(target);
        ASSERT_TRUE(first);
        ASSERT_EQ(first->status, 200);
        std::string etag = first->get_header_value("ETag"), modified = first->get_header_value("Last-Modified");
        EXPECT_EQ(first->get_header_value("Cache-Control"), "public, max-age=3600");
        std::time_t when = 0;
        EXPECT_TRUE(ParseHttpDate(modified, when)) << modified;
        struct Case {
            httplib::Headers headers;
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
            // Validators are sent on a 304 as well; only the body is dropped.
            EXPECT_EQ(again->get_header_value("ETag"), etag);
            EXPECT_EQ(again->get_header_value("Last-Modified"), modified);
            EXPECT_EQ(again->body.empty(), c.status == 304);
        }
        // A new set: the old tag no longer matches, at once.
        euro += 0.01;
        InstallRates(store, MakeSnapshot(MakeSet({{"USD", 1}, {"EUR", euro}, {"JPY", 150}})));
        auto changed = Get(target, {{"If-None-Match", etag}, {"If-Modified-Since", modified}});
        ASSERT_TRUE(changed);
        EXPECT_EQ(changed->status, 200);
        EXPECT_NE(changed->get_header_value("ETag"), etag);
        EXPECT_FALSE(changed->body.empty());
        auto byDate = Get(target, {{"If-Modified-Since", modified}});
        EXPECT_EQ(byDate->status, 200) << "a new set is later than the old one's Last-Modified";
    }
    // Routes outside the cache carry no ETag. Cache-Control is checked only on a 200, because
    // /nowhere is not expected to succeed.
    for (const char* target : {"/nowhere", "/healthz", "/metrics"}) {
        auto other = Get(target);
        ASSERT_TRUE(other);
        EXPECT_FALSE(other->has_header("ETag")) << target;
        if (other->status == 200) {
            EXPECT_EQ(other->get_header_value("Cache-Control"), "no-store") << target;
        }
    }
}

TEST_F(ServedWithLog, HealthIs503WithoutASet)
{
    Start(false, LOG_TEXT);
    auto health = Get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 503);
    EXPECT_EQ(Get("/currency?u")->status, 503);
    InstallRates(store, MakeSnapshot(MakeSet({{"USD", 1}, {"EUR", 0.85}})));
    health = Get("/healthz");
    EXPECT_EQ(health->status, 200);
    // After the install, health reports the size of the set, here the two currencies just
    // installed.
    EXPECT_EQ(health->body, "ok: serving 2 currencies\n");
}

// The samples of an exposition text by name and labels; every line must be
// a comment or "name{labels} value".
std::map<std::string, double> ParseExposition(const std::string& text)
{
    std::map<std::string, double> samples;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("# HELP ", 0) == 0 || line.rfind("# TYPE ", 0) == 0)
            continue;
        // The value follows the last space; everything before it, labels included, is the key.
        std::size_t space = line.rfind(' ');
        EXPECT_NE(space, std::string::npos) << line;
        if (space == std::string::npos)
            continue;
        std::string key = line.substr(0, space);
        // Every key character must be in this set; the characters of +Inf are listed so the
        // le="+Inf" bucket passes.
        EXPECT_EQ(key.find_first_not_of("abcdefghijklmnopqrstuvwxyz_{}=\",/.0123456789+Inf"), std::string::npos)
            << line;
        // stod throws on a value that is not a number. A repeated key keeps only its last value.
        samples[key] = std::stod(line.substr(space + 1));
    }
    return samples;
}

TEST_F(ServedWithLog, MetricsCountRequestsDurationsAndRefreshes)
{
    Start(true, LOG_TEXT);
    const std::string page200 = "kelvix_http_requests_total{route=\"/currency\",status=\"200\"}";
    const std::string page304 = "kelvix_http_requests_total{route=\"/currency\",status=\"304\"}";
    const std::string count = "kelvix_http_request_duration_seconds_count{route=\"/currency\"}";
    const std::string refresh = "kelvix_rate_refreshes_total{provider=\"ecb\",outcome=\"installed\"}";
    // Checks compare against this snapshot, so counts already present before the test do not
    // matter. A series missing from either map reads as 0 through operator[].
    auto before = ParseExposition(Get("/metrics")->body);
    auto page = Get("/currency?u");
    Get("/currency?u");
    // The third request revalidates with the tag and is the one 304. All three requests land in
    // the duration count.
    Get("/currency?u", {{"If-None-Match", page->get_header_value("ETag")}});
    // The refresh counter is bumped directly, with no refresh taking place.
    CountRefresh("ecb", "installed");
    auto reply = Get("/metrics");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->get_header_value("Content-Type"), "text/plain; version=0.0.4; charset=utf-8");
    auto after = ParseExposition(reply->body);
    EXPECT_EQ(after[page200] - before[page200], 2);
    EXPECT_EQ(after[page304] - before[page304], 1);
    EXPECT_EQ(after[count] - before[count], 3);
    EXPECT_EQ(after[refresh] - before[refresh], 1);
    EXPECT_EQ(after["kelvix_rate_set_loaded"], 1);
    // Three currencies, from the set Start installs.
    EXPECT_EQ(after["kelvix_rate_set_currencies"], 3);
    EXPECT_GE(after["kelvix_rate_set_age_seconds"], 0);
    // Buckets are cumulative and end with the count.
    double last = 0;
    // The bounds are listed in ascending order, so each bucket must hold at least as many as the
    // one before. The +Inf bucket must equal the total count.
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
    Start(true, LOG_JSON);
    Get("/currency?u");
    // Raw bytes in the target, as a hostile client may send them.
    httplib::Client client("127.0.0.1", port);
    // Without URL encoding the client sends the bytes as they are.
    client.set_url_encode(false);
    client.Get(std::string("/caf\xc3\xa9\"\\\x7f"));
    // Stopping and joining before the log is read makes every entry already written. TearDown then
    // sees an unjoinable thread and skips its own stop.
    StopServiceServer(*server);
    thread.join();
    std::istringstream lines(LogText());
    std::string line;
    std::vector<nlohmann::json> entries;
    while (std::getline(lines, line)) {
        // Every byte of a line must be printable ASCII, so non-ASCII and control bytes have to be
        // escaped in the JSON.
        for (char c : line)
            EXPECT_TRUE(c >= 0x20 && c < 0x7f) << line;
        // parse throws on a line that is not valid JSON, which fails the test.
        entries.push_back(nlohmann::json::parse(line));
    }
    // One entry per request; nothing else is requested while the server runs.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]["path"], "/currency");
    EXPECT_EQ(entries[0]["status"], 200);
    // Each raw byte is logged as its own code point: the two UTF-8 bytes of é become U+00C3 and
    // U+00A9, and DEL becomes U+007F.
    EXPECT_EQ(entries[1]["path"], "/caf\u00c3\u00a9\"\\\u007f");
    EXPECT_EQ(entries[1]["status"], 400);  // a control byte (DEL) in the target
}

}  // namespace
}  // namespace kelvix::service::test
