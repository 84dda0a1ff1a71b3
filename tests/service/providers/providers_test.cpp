// The provider adapters, the configuration file, the fetch schedule and the
// provenance that quotes carry into the saved set and the status page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "service/providers/feed_refresh.h"
#include "service/json_doc.h"
#include "service/providers/provider_json.h"
#include "service/providers/provider_erapi.h"
#include "service/providers/provider_oxr.h"
#include "service/providers/provider_schedule.h"
#include "service/service_config.h"
#include "service/server/status_page.h"
#include "tests/service/fixtures.h"

namespace kelvix::service::test {
namespace {

// Recorded answers, read through SourceFile, so the adapters are tested on whole real-shaped
// answers and not only on the small ones built here.
const std::string OXR_FIXTURE = "service/seeds/oxr-latest-2025-06-25.json";
const std::string ERAPI_FIXTURE = "tests/fixtures/providers/erapi-latest-USD-2025-06-26.json";

struct AnswerCase {
    const char* label;
    const char* provider;
    std::string body;
    bool accepted;
    std::size_t count;  // currencies when accepted
    // Every accepted quote must carry the same date and time, since a provider answer has a single
    // moment.
    const char* time;   // "M/D/YYYY h:mmam" of every quote when accepted
};

// Builds a successful erapi answer around `fields`, which must begin with a comma. The fixed next
// update is the value the parse test expects back in `next`.
std::string Erapi(const std::string& fields)
{
    return "{\"result\":\"success\",\"base_code\":\"USD\",\"time_last_update_unix\":1750896001,"
           "\"time_next_update_unix\":1750982401" +
        fields + "}";
}

TEST(ProviderAnswers, RecordedAnswersAreReadAndAnyFlawRefusesTheWhole)
{
    const std::string usdEur = ",\"rates\":{\"USD\":1,\"EUR\":0.85}";
    // Each case is accepted whole or refused whole, and each refusal has a single flaw. The bounds
    // show the range of a rate: 1e-12 and 1e12 are accepted, 1e13 is refused, and 0 or less is
    // refused.
    const AnswerCase cases[] = {
        {"oxr recorded", "oxr", SourceFile(OXR_FIXTURE), true, 169, "6/25/2025 9:00pm"},
        {"erapi built from the documented shape", "erapi", SourceFile(ERAPI_FIXTURE), true, 161, "6/26/2025 12:00am"},
        {"erapi minimal", "erapi", Erapi(usdEur), true, 2, "6/26/2025 12:00am"},
        {"erapi result error", "erapi", R"({"result":"error","error-type":"unsupported-code"})", false, 0, ""},
        {"erapi base EUR", "erapi",
         R"({"result":"success","base_code":"EUR","time_last_update_unix":1750896001,"time_next_update_unix":1750982401,)"
         R"("rates":{"USD":1,"EUR":1}})",
         false, 0, ""},
        {"erapi no next update", "erapi",
         R"({"result":"success","base_code":"USD","time_last_update_unix":1750896001,"rates":{"USD":1}})", false, 0,
         ""},
        {"erapi no dollar", "erapi", Erapi(",\"rates\":{\"EUR\":0.85}"), false, 0, ""},
        {"erapi dollar at 2", "erapi", Erapi(",\"rates\":{\"USD\":2,\"EUR\":0.85}"), false, 0, ""},
        {"erapi rate as text", "erapi", Erapi(",\"rates\":{\"USD\":1,\"EUR\":\"0.85\"}"), false, 0, ""},
        {"erapi negative rate", "erapi", Erapi(",\"rates\":{\"USD\":1,\"EUR\":-0.85}"), false, 0, ""},
        {"erapi rate 1e13", "erapi", Erapi(",\"rates\":{\"USD\":1,\"EUR\":1e13}"), false, 0, ""},
        {"erapi rates exactly at the bounds", "erapi", Erapi(",\"rates\":{\"USD\":1,\"BTC\":1e-12,\"VND\":1e12}"), true,
         3, "6/26/2025 12:00am"},
        {"erapi code twice", "erapi", Erapi(",\"rates\":{\"USD\":1,\"EUR\":0.85,\"EUR\":0.1}"), false, 0, ""},
        {"erapi lower-case code", "erapi", Erapi(",\"rates\":{\"USD\":1,\"eur\":0.85}"), false, 0, ""},
        {"oxr base EUR", "oxr", R"({"timestamp":1750885200,"base":"EUR","rates":{"USD":1}})", false, 0, ""},
        {"oxr no base", "oxr", R"({"timestamp":1750885200,"rates":{"USD":1}})", false, 0, ""},
        {"oxr timestamp as text", "oxr", R"({"timestamp":"1750885200","base":"USD","rates":{"USD":1}})", false, 0, ""},
        {"oxr timestamp 1e20", "oxr", R"({"timestamp":100000000000000000000,"base":"USD","rates":{"USD":1}})", false, 0,
         ""},
        {"oxr error answer", "oxr", R"({"error":true,"status":401,"message":"invalid_app_id"})", false, 0, ""},
        {"not JSON", "oxr", "<html>502</html>", false, 0, ""},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.label);
        RateSet set;
        long long next = 0;
        std::string error;
        // The call returns non-zero on acceptance and fills `set`; only erapi also fills `next`.
        // On refusal it fills `error`.
        int ok = ParseProviderAnswer(c.provider, c.body, set, next, error);
        ASSERT_EQ(ok != 0, c.accepted) << error;
        if (!c.accepted) {
            // A refusal must always explain itself, because that text is what gets logged and
            // shown.
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(set.quotes.size(), c.count);
        for (const CurrencyQuote& q : set.quotes)
            ASSERT_EQ(q.date + " " + q.time, c.time) << q.code;
        // Only erapi announces its next update; every other provider leaves `next` at 0.
        EXPECT_EQ(next, std::string(c.provider) == "erapi" ? 1750982401 : 0);
    }
}

// A refused answer is logged and shown with what was wrong with it.
TEST(ProviderAnswers, ARefusalNamesItsReason)
{
    // The `%` marks where a case's Cube elements go. The lambda keeps the text before it and
    // appends the same closing tags that follow it.
    const std::string ecbDay = "<Envelope><Cube><Cube time=\"2026-12-10\">%</Cube></Cube></Envelope>";
    auto ecb = [&](const std::string& cubes) {
        return ecbDay.substr(0, ecbDay.find('%')) + cubes + "</Cube></Cube></Envelope>";
    };
    const std::tuple<const char*, std::string, const char*> cases[] = {
        {"oxr", "<html>502</html>", "not JSON (syntax error at byte 1)"},
        {"oxr", "[1, 2]", "not a JSON object"},
        {"oxr", std::string(MAX_PROVIDER_BODY + 1, ' '), "larger than 1048576 bytes"},
        {"oxr", R"({"timestamp":1750885200,"rates":{"USD":1}})", "no base, timestamp or rates"},
        {"erapi", Erapi(",\"rates\":{\"USD\":1,\"EUR\":0.85,\"EUR\":0.1}"), "key \"EUR\" given twice"},
        {"erapi", Erapi(",\"rates\":{\"USD\":1,\"EUR\":" + std::string(40, '[') + "1" + std::string(40, ']') + "}"),
         "nested deeper than 32"},
        {"erapi", R"({"result":"error","error-type":"unsupported-code"})", "result is not success"},
        {"erapi", R"({"base_code":"USD"})", "no result"},
        {"ecb", "<html><body>502", "not XML"},
        {"ecb", "<html><body>502</body></html>", "no day of rates"},
        {"ecb", ecb("<Cube currency=\"JPY\" rate=\"160\"/>"), "no rate of the dollar"},
        {"ecb", ecb("<Cube currency=\"USD\" rate=\"1.1\"/><Cube currency=\"USD\" rate=\"1.2\"/>"),
         "the dollar's rate given twice"},
        {"ecb", ecb("<Cube currency=\"USD\" rate=\"-1.1\"/>"), "rate of USD is not a positive number"},
    };
    for (const auto& [provider, body, reason] : cases) {
        RateSet set;
        long long next = 0;
        std::string error;
        EXPECT_FALSE(ParseProviderAnswer(provider, body, set, next, error)) << reason;
        // The check is that the message contains the fragment; the message may say more around it.
        EXPECT_NE(error.find(reason), std::string::npos) << provider << ": " << error;
    }
}

// Wraps `inside` in `depth` pairs of brackets: Nested(2) is "[[1]]".
std::string Nested(int depth, const std::string& inside = "1")
{
    return std::string(std::size_t(depth), '[') + inside + std::string(std::size_t(depth), ']');
}

// Items: n values in one array.
std::string Items(std::size_t n)
{
    // Builds an array of n zeros: Items(3) is "[0,0,0]".
    std::string text = "[0";
    for (std::size_t i = 1; i < n; ++i)
        text += ",0";
    return text + "]";
}

TEST(StrictJson, NestingAndItemsAreBoundedBeforeAnythingIsBuilt)
{
    // The array itself counts as an item. Items(MAX_JSON_ITEMS - 1) therefore makes exactly
    // MAX_JSON_ITEMS items and is accepted, while Items(MAX_JSON_ITEMS) is one too many.
    const std::pair<std::string, bool> cases[] = {
        {Nested(MAX_JSON_DEPTH), true},
        {Nested(MAX_JSON_DEPTH + 1), false},
        {std::string(1 << 20, '['), false},  // a megabyte of openings, as a broken provider sent
        {Nested(2, "\"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[,,,,::\\\"\""), true},  // inside a string nothing counts
        {Items(MAX_JSON_ITEMS - 1), true},                                        // the array and its values
        {Items(MAX_JSON_ITEMS), false},
        {"{\"a\":1,\"a\":2}", false},                              // and a key given twice, as before
        {"{\"rates\":{\"USD\":1},\"rates\":{\"USD\":1}}", false},  // also after a nested object has closed
        {"{\"a\":{\"b\":1},\"b\":2}", true},                       // a nested object's keys are its own
    };
    for (const auto& [text, accepted] : cases) {
        SCOPED_TRACE(text.substr(0, 48));
        // The && stops at a failed bounds check, so text past the limits is never handed to the
        // parser.
        EXPECT_EQ(JsonWithinBounds(text) && !ParseJsonNoRepeats(text).is_discarded(), accepted);
    }
    // A provider's answer with a rate nested too deep is refused whole.
    RateSet set;
    long long next;
    std::string error;
    EXPECT_FALSE(
        ParseProviderAnswer("erapi", Erapi(",\"rates\":{\"USD\":1,\"EUR\":" + Nested(40) + "}"), set, next, error));
}

TEST(ProviderAnswers, TheKeyGoesIntoTheRequestAsAppId)
{
    // With no query in the URL the key starts one with "?"; with a query already there it is added
    // with "&".
    EXPECT_EQ(OxrRequestUrl(OXR_DEFAULT_URL, "k3y"), "https://openexchangerates.org/api/latest.json?app_id=k3y");
    EXPECT_EQ(OxrRequestUrl("http://127.0.0.1:9/l?x=1", "k3y"), "http://127.0.0.1:9/l?x=1&app_id=k3y");
}

struct ConfigCase {
    const char* label;
    std::string json;
    const char* error;  // fragment of the error; null when valid
};

TEST(ServiceConfiguration, TheExampleIsValidAndAnythingUnknownOrUnsafeIsAnError)
{
    // Each case is valid exactly when `error` is null. Otherwise the message must contain the
    // fragment, so that the operator learns which key or value is wrong.
    const ConfigCase cases[] = {
        {"the example", SourceFile("service/kelvix-rate-service.example.json"), nullptr},
        {"empty object", "{}", nullptr},
        {"no providers", R"({"providers": []})", nullptr},
        {"unknown top key", R"({"listen": "127.0.0.1:1", "threads": 4})", "unknown key \"threads\""},
        {"unknown provider key", R"({"providers": [{"name": "ecb", "app_id": "x"}]})", "unknown key \"app_id\""},
        {"key on the command line's level", R"({"providers": [{"name": "oxr", "key": "abc"}]})", "unknown key \"key\""},
        {"unknown provider", R"({"providers": [{"name": "fixer"}]})", "unknown provider"},
        {"provider twice", R"({"providers": [{"name": "ecb"}, {"name": "ecb"}]})", "given twice"},
        {"oxr without key", R"({"providers": [{"name": "oxr"}]})", "needs one of key_file, key_env or key_credential"},
        {"oxr with two key sources", R"({"providers": [{"name": "oxr", "key_file": "/k", "key_env": "K"}]})",
         "needs one of"},
        {"erapi with a key", R"({"providers": [{"name": "erapi", "key_env": "K"}]})", "takes no key"},
        {"erapi more than hourly", R"({"providers": [{"name": "erapi", "refresh_seconds": 600}]})", "from 3600"},
        {"interval as text", R"({"providers": [{"name": "ecb", "refresh_seconds": "60"}]})", "refresh_seconds"},
        {"interval above its maximum", R"({"providers": [{"name": "ecb", "refresh_seconds": 10000000}]})",
         "to 9999999"},
        {"file url", R"({"providers": [{"name": "ecb", "url": "file:///etc/passwd"}]})", "http or https"},
        {"ecb's history file", R"({"providers": [{"name": "ecb", "history_url": "http://127.0.0.1:9/90d.xml"}]})",
         nullptr},
        {"history file by file url", R"({"providers": [{"name": "ecb", "history_url": "file:///x"}]})",
         "history_url must be http or https"},
        {"history of a provider without one", R"({"providers": [{"name": "erapi", "history_url": "http://h/x"}]})",
         "publishes no history file"},
        {"the whole history file", R"({"providers": [{"name": "ecb", "full_history_url": "https://h/hist.xml"}]})",
         nullptr},
        {"whole history by file url", R"({"providers": [{"name": "ecb", "full_history_url": "file:///x"}]})",
         "full_history_url must be http or https"},
        {"whole history of a provider without one",
         R"({"providers": [{"name": "erapi", "full_history_url": "http://h/x"}]})", "full_history_url: erapi publishes"},
        {"bad variable name", R"({"providers": [{"name": "oxr", "key_env": "A=B"}]})", "not a variable name"},
        {"credential as a path", R"({"providers": [{"name": "oxr", "key_credential": "../oxr"}]})",
         "not a credential name"},
        {"offline as text", R"({"offline": "yes"})", "true or false"},
        {"key given twice", R"({"listen": "a:1", "listen": "b:2"})", "given twice"},
        {"not an object", "[]", "not a JSON object"},
        {"limits and the front", R"({"connections_per_address": 16, "front_addresses": ["127.0.0.1", "::1"]})",
         nullptr},
        {"no limit of 0", R"({"connections_per_address": 0})", "from 1 to 1000"},
        {"front as a name", R"({"front_addresses": ["localhost"]})", "not an IPv4 or IPv6 address"},
        {"fronts as prefixes", R"({"front_addresses": ["10.0.0.0/24", "fd00::/64", "fd00:1::7"]})", nullptr},
        {"front prefix too long", R"({"front_addresses": ["10.0.0.0/33"]})", "ADDRESS/BITS"},
        {"the API's base", R"({"api_base": "USD"})", nullptr},
        {"the API's base in lower case", R"({"api_base": "usd"})", "\"api_base\" must be a currency code"},
        {"the API's base too long", R"({"api_base": "USDX"})", "\"api_base\" must be a currency code"},
        {"the API's base as a number", R"({"api_base": 840})", "\"api_base\" must be a currency code"},
        {"a consensus tolerance", R"({"consensus_tolerance_percent": 2.5})", nullptr},
        {"no tolerance at all", R"({"consensus_tolerance_percent": 0})", "a number from 0.1 to 50"},
        {"tolerance as text", R"({"consensus_tolerance_percent": "3"})", "a number from 0.1 to 50"},
    };
    for (const ConfigCase& c : cases) {
        SCOPED_TRACE(c.label);
        ServiceConfig config;
        std::string error;
        int ok = ParseServiceConfig(c.json, config, error);
        EXPECT_EQ(ok != 0, c.error == nullptr) << error;
        if (c.error) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

const char* TestEnv(const char* name)
{
    // Static, so the pointer returned by c_str stays valid after the function returns. It is the
    // same folder the key test writes, so credential names resolve inside it.
    static const std::string credentials = (std::filesystem::temp_directory_path() / "kelvix-provider-keys").string();
    if (std::string(name) == "CREDENTIALS_DIRECTORY")
        return credentials.c_str();
    // Apart from the credential folder, only OXR_KEY is set; every other name reads as unset
    // (null).
    return std::string(name) == "OXR_KEY" ? "envkey_1" : nullptr;
}

TEST(ServiceConfiguration, KeysComeFromAFileTheEnvironmentOrACredentialAndErrorsNeverShowThem)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "kelvix-provider-keys";
    fs::create_directories(dir);
    std::ofstream(dir / "good") << "filekey-2\n";
    // A key with a space and an "&" would change the request's query string once it is added as
    // app_id, so it is refused. The refusal must not repeat the word "secret".
    std::ofstream(dir / "bad") << "secret key&x=1\n";
    struct KeyCase {
        ProviderFileEntry provider;
        const char* key;  // null: refused
    } cases[] = {
        {{FindProvider("oxr"), "", 0, (dir / "good").string(), ""}, "filekey-2"},
        {{FindProvider("oxr"), "", 0, "", "OXR_KEY"}, "envkey_1"},
        {{FindProvider("oxr"), "", 0, "", "UNSET_KEY"}, nullptr},
        {{FindProvider("oxr"), "", 0, (dir / "bad").string(), ""}, nullptr},
        {{FindProvider("oxr"), "", 0, (dir / "missing").string(), ""}, nullptr},
        {{FindProvider("oxr"), "", 0, "", "", "good"}, "filekey-2"},  // in $CREDENTIALS_DIRECTORY
        {{FindProvider("oxr"), "", 0, "", "", "missing"}, nullptr},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.provider.keyFile + c.provider.keyEnv + c.provider.keyCredential);
        std::vector<ProviderSettings> configured;
        std::string error;
        int ok = ProviderSpecsFromConfig({c.provider}, TestEnv, configured, error);
        ASSERT_EQ(ok != 0, c.key != nullptr) << error;
        if (c.key) {
            EXPECT_EQ(configured[0].key, c.key);
            EXPECT_EQ(configured[0].url, OXR_DEFAULT_URL);
            EXPECT_EQ(configured[0].intervalSeconds, 3600);
        } else {
            // A refusal's message must not contain the key's text, because configuration errors
            // are logged.
            EXPECT_EQ(error.find("secret"), std::string::npos) << error;
        }
    }
    fs::remove_all(dir);
}

struct ScheduleCase {
    const char* label;
    const char* provider;
    long interval;
    int failures;
    FetchOutcome outcome;
    long long wait;  // expected next fetch minus now
};

TEST(FetchSchedule, ProvidersAreAskedNoMoreOftenThanTheyPublishAndBackOffAfterFailures)
{
    constexpr long long NOW = 1750982400;
    // The outcome reads: success, HTTP status, Retry-After seconds (-1 when absent), announced
    // next update. Worked cases: announced NOW + 20000 gives 20000 + 60. Announced NOW + 60 is
    // raised to the 3600 minimum. Failures back off from 300 and double, so the third gives 1200,
    // and the tenth (300 * 512) is capped at the 14400 interval. A Retry-After of 10 is raised to
    // the 300 back-off, and a year is cut to a week.
    const ScheduleCase cases[] = {
        {"success: the interval", "oxr", 3600, 0, {true, 200, -1, 0}, 3600},
        {"success: the announced next update and a minute", "erapi", 3600, 0, {true, 200, -1, NOW + 20000}, 20060},
        {"announced update already past: the interval", "erapi", 3600, 0, {true, 200, -1, NOW - 5}, 3600},
        {"announced update in a minute: still the hourly minimum", "erapi", 3600, 0, {true, 200, -1, NOW + 60}, 3600},
        {"announced update in 9999: at most a week", "erapi", 3600, 0, {true, 200, -1, 253402300799LL}, 7 * 86400},
        {"first failure", "ecb", 14400, 1, {false, 500, -1, 0}, 300},
        {"third failure", "ecb", 14400, 3, {false, 0, -1, 0}, 1200},
        {"tenth failure: the interval", "ecb", 14400, 10, {false, 0, -1, 0}, 14400},
        {"failure of an hourly-minimum provider", "erapi", 3600, 1, {false, 503, -1, 0}, 3600},
        {"429 with Retry-After", "oxr", 3600, 1, {false, 429, 7200, 0}, 7200},
        {"429 with a short Retry-After: the back-off", "oxr", 3600, 1, {false, 429, 10, 0}, 300},
        {"429 without Retry-After: the interval", "oxr", 3600, 1, {false, 429, -1, 0}, 3600},
        {"429 asking for a year: a week", "oxr", 3600, 1, {false, 429, 365 * 86400, 0}, 7 * 86400},
    };
    for (const ScheduleCase& c : cases) {
        SCOPED_TRACE(c.label);
        ProviderSettings provider{FindProvider(c.provider), "", "", c.interval};
        // NextFetchTime returns an absolute time, so the wait is that time minus NOW.
        EXPECT_EQ(NextFetchTime(provider, c.failures, c.outcome, NOW) - NOW, c.wait);
    }
}

TEST(FetchSchedule, RetryAfterIsReadAsSecondsOrAnHttpDate)
{
    constexpr long long NOW = 784111777;  // Sun, 06 Nov 1994 08:49:37 GMT
    // A Retry-After date one hour after NOW gives 3600, and a date already past gives 0. Empty,
    // non-numeric or negative text gives -1, and an oversized number is capped at 999999999.
    const std::pair<const char*, long long> cases[] = {
        {"120", 120},
        {"0", 0},
        {"Sun, 06 Nov 1994 09:49:37 GMT", 3600},
        {"Sun, 06 Nov 1994 07:00:00 GMT", 0},
        {"", -1},
        {"soon", -1},
        {"-5", -1},
        {"99999999999999", 999999999},
    };
    for (const auto& [value, seconds] : cases)
        EXPECT_EQ(RetryAfterSeconds(value, NOW), seconds) << value;
}

TEST(Provenance, TheSavedSetKeepsEachQuotesProviderAndAnOlderFileStillLoads)
{
    // Indexes 0 and 2 are EUR and USD, as the comments below show. The set is ordered by code, not
    // in the order given, so JPY keeps no provider.
    RateSet set = MakeSet({{"USD", 1}, {"EUR", 0.85}, {"JPY", 144}});
    set.quotes[0].provider = "ecb";    // EUR
    set.quotes[2].provider = "erapi";  // USD
    RateSet back;
    ASSERT_TRUE(ParseSavedRateSet(SerialiseRateSet(set), back));
    EXPECT_TRUE(SameRateSets(set, back));
    EXPECT_EQ(FindQuote(back, "EUR")->provider, "ecb");
    // A quote saved without a provider comes back with an empty provider.
    EXPECT_EQ(FindQuote(back, "JPY")->provider, "");

    const std::string older = R"({"format": "kelvix-rate-set-1", "quotes": [
    {"code": "USD", "name": "US Dollar", "rate": 1, "date": "12/17/2025", "time": "4:00pm"}]})";
    EXPECT_TRUE(ParseSavedRateSet(older, back));
    std::string planted = older;
    // A provider field whose text is not a provider name makes the whole file refused, not just
    // that quote.
    planted.insert(planted.find("\"time\""), R"("provider": "<script>", )");
    EXPECT_FALSE(ParseSavedRateSet(planted, back));
}

TEST(Provenance, AQuoteIsReplacedOnlyByOneOfTheSameOrALaterMoment)
{
    RateSet served = MakeSet({{"USD", 1}, {"EUR", 0.85}}, "6/25/2025", "9:00pm");
    // The served quote is at 9:00pm. An earlier time the same day keeps 0.85, the same moment
    // replaces it, the next day replaces it, and the day before keeps it.
    const std::tuple<const char*, const char*, double> cases[] = {
        {"6/25/2025", "4:00pm", 0.85},
        {"6/25/2025", "9:00pm", 0.9},
        {"6/26/2025", "12:00am", 0.9},
        {"6/24/2025", "11:59pm", 0.85},
    };
    for (const auto& [date, time, expected] : cases) {
        RateSet merged = MergeRateSets(served, MakeSet({{"USD", 1}, {"EUR", 0.9}}, date, time));
        EXPECT_EQ(FindQuote(merged, "EUR")->rate, expected) << date << " " << time;
    }
}

TEST(StatusPage, ListsEveryQuoteWithItsProviderAndAgeAndCreditsTheProviders)
{
    RateSnapshot snapshot;
    snapshot.set = MakeSet({{"USD", 1}, {"EUR", 0.85}, {"JPY", 144}}, "6/25/2025", "9:00pm");
    // EUR is dated five days before NOW, which makes it the one quote counted in
    // older_than_3_days.
    snapshot.set.quotes[0].provider = "oxr";  // EUR
    snapshot.set.quotes[0].date = "6/20/2025";
    snapshot.set.quotes[2].provider = "erapi";  // USD
    ProviderStatus failing;
    failing.provider = FindProvider("oxr");
    failing.lastFailure = 1750896000;
    failing.lastError = "fetch failed (HTTP status 401)";
    failing.failuresInRow = 2;
    constexpr long long NOW = 1750896000;  // 6/26/2025 12:00am, three hours after 9:00pm
    nlohmann::json page = nlohmann::json::parse(BuildStatusPage(snapshot, {failing}, NOW));

    EXPECT_EQ(page["currencies"], 3);
    EXPECT_EQ(page["older_than_3_days"], 1);  // EUR, quoted on the 20th
    EXPECT_EQ(page["generated_at"], "2025-06-26T00:00:00Z");
    const nlohmann::json& jpy = page["quotes"][1];
    EXPECT_EQ(jpy["code"], "JPY");
    EXPECT_EQ(jpy["quoted_at"], "2025-06-25T21:00:00Z");
    EXPECT_EQ(jpy["age_seconds"], 3 * 3600);
    // JPY has no provider, and the page shows that as null rather than as an empty string.
    EXPECT_TRUE(jpy["provider"].is_null());
    EXPECT_EQ(page["quotes"][2]["provider"], "erapi");
    EXPECT_EQ(page["providers"][0]["last_error"], "fetch failed (HTTP status 401)");
    EXPECT_EQ(page["providers"][0]["failures_in_row"], 2);
    EXPECT_TRUE(page["providers"][0]["last_success"].is_null());
    // Two providers are named on quotes here, oxr and erapi, and the attribution has two entries,
    // with erapi's credit first.
    ASSERT_EQ(page["attribution"].size(), 2u);
    EXPECT_EQ(page["attribution"][0]["provider"], "erapi");
    EXPECT_NE(page["attribution"][0]["credit"].get<std::string>().find("Rates By Exchange Rate API"),
              std::string::npos);
}

}  // namespace
}  // namespace kelvix::service::test
