// /history.csv: the cross rates against values worked out by hand from the
// 2014 90-day file, the query's bounds and errors, every rate in a form
// Kelvix's number reader takes, and over loopback the caching headers, 304s,
// a new history and the metrics.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "service/providers/ecb_feed.h"
#include "ratedata/history/history_series.h"
#include "service/providers/ecb_history.h"
#include "service/history/history_import.h"
#include "service/server/answer_validators.h"
#include "service/history/history_csv.h"
#include "service/history/history_store.h"
#include "tests/service/fixtures.h"
#include "tests/service/history_fixture.h"
#include "tests/service/kelvix_readers.h"
#include "tests/service/loopback.h"
#include "tests/service/service_program.h"

namespace kelvix::service::test {
namespace {

namespace fs = std::filesystem;

std::string Answer(const HistorySnapshot& history, const std::string& query, int& status)
{
    std::string body;
    status = BuildHistoryCsv(history, query, body);
    return body;
}

// The line of one day, without its LF; empty when the day has none.
std::string LineOf(const std::string& body, const std::string& day)
{
    std::size_t at = body.find(day + ",");
    return at == std::string::npos ? std::string() : body.substr(at, body.find('\n', at) - at);
}

// Euro rates of the file (units per euro): USD 1.3945, JPY 141.89, GBP
// 0.82115 on 2014-05-06; JPY 141.44, IDR 15980.13 on 2014-05-05; GBP 0.82875,
// CHF 1.2224 on 2014-02-06; USD 1.3574, CHF 1.2237 on 2014-02-07. A pair's rate
// is foreign per domestic, which through the euro is (foreign per euro) /
// (domestic per euro), rounded to 10 significant digits.
TEST(HistoryAnswer, CrossRatesMatchTheFileWorkedOutByHand)
{
    auto store = Store2014("kelvix-history-hand");
    auto history = CurrentHistory(*store);
    const struct {
        const char* query;
        const char* line;
    } cases[] = {
        {"s=EURJPY&d=1", "2014-05-06,141.89"},          // the file's own rate
        {"s=USDJPY&d=1", "2014-05-06,101.7497311"},     // 141.89 / 1.3945 = 101.749731086...
        {"s=USDEUR&d=1", "2014-05-06,0.7171029043"},    // 1 / 1.3945 = 0.717102904266...
        {"s=JPYGBP&d=1", "2014-05-06,0.005787229544"},  // 0.82115 / 141.89 = 0.00578722954401...
        {"s=JPYIDR&d=2", "2014-05-05,112.9816883"},     // 15980.13 / 141.44 = 112.981688348...
        {"s=GBPCHF&d=90", "2014-02-06,1.474992459"},    // 1.2224 / 0.82875 = 1.474992458521...
        {"s=CHFUSD&d=3650", "2014-02-07,1.109258805"},  // 1.3574 / 1.2237 = 1.109258805262...
        {"s=EURUSD&d=3650", "2014-02-07,1.3574"},       // the dollar per euro itself
    };
    for (const auto& c : cases) {
        int status = 0;
        std::string body = Answer(*history, c.query, status);
        EXPECT_EQ(status, 200) << c.query;
        EXPECT_EQ(LineOf(body, std::string(c.line).substr(0, 10)), c.line) << c.query;
    }
}

// Ten years of the 2014 file's real rates (its 91 days laid end to end back
// in time: the whole history is not among the fixtures): the longest answer,
// larger than 64 KiB for a pair of small rates, is one Kelvix reads whole.
TEST(HistoryAnswer, TheLongestAnswerIsOneKelvixReads)
{
    auto store = Store2014("kelvix-history-ten-years");
    auto history = CurrentHistory(*store);
    std::vector<HistoryRow> rows;
    for (std::int32_t back = 0; back < MAX_HISTORY_DAYS; back += 91)
        for (const auto& [code, series] : history->series)
            for (std::size_t i = 0; i < series->days.size(); ++i)
                rows.push_back({code, series->days[i] - back, series->rates[i], 0, "ecb"});
    auto tenYears = HistoryWithRows(nullptr, std::move(rows));
    int status = 0;
    const std::string body = Answer(*tenYears, "s=IDRGBP&d=3650", status);
    ASSERT_EQ(status, 200);
    EXPECT_GT(body.size(), 64u * 1024);
    EXPECT_LE(body.size(), HISTORY_BODY_LIMIT);
    const std::vector<double> drawn = ReadHistoryWithKelvix(body);
    ASSERT_EQ(drawn.size(), std::size_t(std::count(body.begin(), body.end(), '\n')));
    EXPECT_GT(drawn.size(), 2400u);
    EXPECT_EQ(drawn.back(), std::stod(body.substr(body.rfind(',') + 1)));
}

TEST(HistoryAnswer, TheQuerysBoundsAndErrors)
{
    auto store = Store2014("kelvix-history-queries");
    auto history = CurrentHistory(*store);
    const char* const BAD = "Bad query: s must be two different currency codes (s=EURJPY), d a number of days "
                            "from 1 to 3650.\n";
    const struct {
        const char* query;
        int status;
        int lines;         // for a 200
        const char* body;  // the whole text of an error
    } cases[] = {
        {"s=EURJPY&d=1", 200, 1, nullptr},
        {"s=EURJPY&d=7", 200, 4, nullptr},  // 2014-04-30 to 2014-05-06: no rates on 1 May and at the weekend
        {"s=EURJPY&d=90", 200, 61, nullptr},
        {"d=3650&s=EURJPY&f=x", 200, 61, nullptr},  // other keys are ignored
        {"s=EURJPY&d=0", 400, 0, BAD},
        {"s=EURJPY&d=3651", 400, 0, BAD},
        {"s=EURJPY&d=090", 400, 0, BAD},
        {"s=EURJPY&d=-1", 400, 0, BAD},
        {"s=EURJPY", 400, 0, BAD},
        {"s=EURJPY&d=1&d=2", 400, 0, BAD},
        {"s=EURJPY&s=EURUSD&d=1", 400, 0, BAD},
        {"s=EURJP&d=1", 400, 0, BAD},
        {"s=eurjpy&d=1", 400, 0, BAD},
        {"s=EUREUR&d=1", 400, 0, BAD},
        {"s=EUR%4APY&d=1", 400, 0, BAD},
        {"", 400, 0, BAD},
        {"s=EURXAU&d=90", 404, 0, "No rate history of XAU.\n"},
        {"s=QQQJPY&d=90", 404, 0, "No rate history of QQQ.\n"},
    };
    for (const auto& c : cases) {
        int status = 0;
        std::string body = Answer(*history, c.query, status);
        EXPECT_EQ(status, c.status) << c.query;
        if (c.body)
            EXPECT_EQ(body, c.body) << c.query;
        else
            EXPECT_EQ(std::count(body.begin(), body.end(), '\n'), c.lines) << c.query;
    }
}

// Every pair of the file over every day: dates rising, each rate a plain
// decimal Kelvix's number reader takes, within 18 digits, carrying at least
// six significant digits of the exact cross rate; and each whole answer a
// series Kelvix's rate history window reads, point for line.
TEST(HistoryAnswer, EveryLineIsOneKelvixReads)
{
    auto store = Store2014("kelvix-history-lines");
    auto history = CurrentHistory(*store);
    const std::regex line(R"((\d{4}-\d\d-\d\d),(\d+(\.\d+)?))");
    long lines = 0;
    for (const auto& [domestic, a] : history->series) {
        for (const auto& [foreign, b] : history->series) {
            if (domestic == foreign)
                continue;
            int status = 0;
            std::string body = Answer(*history, "s=" + domestic + foreign + "&d=3650", status);
            ASSERT_EQ(status, 200);
            ASSERT_LE(body.size(), HISTORY_BODY_LIMIT);
            const std::vector<double> drawn = ReadHistoryWithKelvix(body);
            ASSERT_EQ(drawn.size(), std::size_t(std::count(body.begin(), body.end(), '\n'))) << domestic << foreign;
            std::string previous;
            std::size_t i = 0, n = 0;
            for (std::size_t end; (end = body.find('\n', i)) != std::string::npos; i = end + 1, ++lines) {
                std::string text = body.substr(i, end - i);
                std::smatch m;
                ASSERT_TRUE(std::regex_match(text, m, line)) << text;
                ASSERT_GT(m[1].str(), previous) << domestic << foreign;
                previous = m[1];
                std::string rate = m[2];
                ASSERT_LE(rate.size() - (rate.find('.') != std::string::npos), 18u) << text;
                ASSERT_TRUE(IsReadableRateText(rate)) << text;
                std::size_t day = std::size_t(std::lower_bound(a->days.begin(), a->days.end(), DayOfIso(m[1].str())) -
                                              a->days.begin());
                std::size_t dayB = std::size_t(std::lower_bound(b->days.begin(), b->days.end(), DayOfIso(m[1].str())) -
                                               b->days.begin());
                double exact = b->rates[dayB] / a->rates[day];
                ASSERT_NEAR(std::stod(rate) / exact, 1, 5e-6) << text;
                ASSERT_DOUBLE_EQ(drawn[n++], std::stod(rate)) << text;
            }
            ASSERT_EQ(i, body.size()) << "the last line ends with LF";
        }
    }
    EXPECT_EQ(lines, 33 * 32 * 61);
}

struct HistoryServer {
    LoopbackServer loopback;
    explicit HistoryServer(std::shared_ptr<HistoryStore> history)
    {
        loopback.history = std::move(history);
        StartLoopbackServer(loopback, MakeSet({{"USD", 1}, {"EUR", 0.9}}));
    }
    ~HistoryServer() { StopLoopbackServer(loopback); }
    std::optional<Reply> Get(const std::string& target, const Fields& fields = {})
    {
        return GetReply(loopback.port, target, fields);
    }
};

long Counted(const std::string& exposition, const std::string& status)
{
    std::string series = "kelvix_http_requests_total{route=\"/history.csv\",status=\"" + status + "\"} ";
    std::size_t at = exposition.find(series);
    return at == std::string::npos ? 0 : std::stol(exposition.substr(at + series.size()));
}

TEST(HistoryAnswer, ServedWithTheCachingHeadersOfTheOtherAnswersAndCounted)
{
    auto store = Store2014("kelvix-history-served");
    HistoryServer server(store);
    const std::string metrics = server.Get("/metrics")->body;
    auto first = server.Get("/history.csv?s=EURJPY&d=90");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 200);
    EXPECT_EQ(first->get_header_value("Content-Type"), "text/csv");
    EXPECT_EQ(first->body.substr(0, 18), "2014-02-06,136.93\n");
    std::string etag = first->get_header_value("ETag"), modified = first->get_header_value("Last-Modified");
    EXPECT_EQ(etag.size(), 18u);
    EXPECT_FALSE(modified.empty());
    EXPECT_EQ(first->get_header_value("Cache-Control"), "public, max-age=600");
    // Absolute form and the same query again: the same answer and tag.
    auto again = server.Get("http://127.0.0.1/history.csv?s=EURJPY&d=90");
    EXPECT_EQ(again->body, first->body);
    EXPECT_EQ(again->get_header_value("ETag"), etag);

    EXPECT_EQ(server.Get("/history.csv?s=EURJPY&d=90", {{"If-None-Match", etag}})->status, 304);
    auto other = server.Get("/history.csv?s=EURJPY&d=30");
    EXPECT_NE(other->get_header_value("ETag"), etag);
    EXPECT_EQ(server.Get("/history.csv?s=EURJPY&d=30", {{"If-None-Match", etag}})->status, 200);

    auto missing = server.Get("/history.csv?s=EURXAU&d=90");
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(missing->get_header_value("ETag"), "");
    EXPECT_EQ(server.Get("/history.csv?s=EURJPY&d=0")->status, 400);

    // A new day changes the answer, its tag and date; the old tag gets it whole.
    std::string error;
    const std::time_t recorded = std::time(nullptr) + 5;
    ASSERT_TRUE(RecordHistory(
        *store, {{"JPY", DayOfIso("2014-05-07"), 102.0, 0, "ecb"}, {"EUR", DayOfIso("2014-05-07"), 0.72, 0, "ecb"}},
        error, recorded));
    auto changed = server.Get("/history.csv?s=EURJPY&d=90", {{"If-None-Match", etag}});
    EXPECT_EQ(changed->status, 200);
    EXPECT_NE(changed->get_header_value("ETag"), etag);
    EXPECT_EQ(server.Get("/history.csv?s=EURJPY&d=90", {{"If-Modified-Since", modified}})->status, 200);
    EXPECT_EQ(
        server.Get("/history.csv?s=EURJPY&d=90", Fields{{"If-Modified-Since", FormatHttpDate(recorded)}})
            ->status,
        304);
    EXPECT_NE(changed->body.find("2014-05-07,141.6666667\n"), std::string::npos);  // 102 / 0.72
    EXPECT_EQ(changed->body.find("2014-02-06"), std::string::npos);                // 90 days back from 05-07
    std::time_t date = 0, lastModified = 0;  // recorded ahead of the clock, never dated after the answer
    ASSERT_TRUE(ParseHttpDate(changed->get_header_value("Date"), date));
    ASSERT_TRUE(ParseHttpDate(changed->get_header_value("Last-Modified"), lastModified));
    EXPECT_LE(lastModified, date);

    const std::string after = server.Get("/metrics")->body;
    EXPECT_EQ(Counted(after, "200") - Counted(metrics, "200"), 6);
    EXPECT_EQ(Counted(after, "304") - Counted(metrics, "304"), 2);
    EXPECT_EQ(Counted(after, "404") - Counted(metrics, "404"), 1);
    EXPECT_EQ(Counted(after, "400") - Counted(metrics, "400"), 1);

    // Replaced within the same second (or with a clock that has not moved):
    // the date the history before it had no longer validates.
    ASSERT_TRUE(RecordHistory(*store, {{"JPY", DayOfIso("2014-05-07"), 103.0, 0, "ecb"}}, error, recorded));
    EXPECT_EQ(server.Get("/history.csv?s=EURJPY&d=90", Fields{{"If-Modified-Since", FormatHttpDate(recorded)}})->status,
              200);
}

TEST(HistoryAnswer, WithoutAStoreTheServiceSaysSoAndServesItsRates)
{
    HistoryServer server(nullptr);
    auto reply = server.Get("/history.csv?s=EURJPY&d=90");
    EXPECT_EQ(reply->status, 503);
    EXPECT_EQ(reply->body, "No rate history is kept.\n");
    EXPECT_EQ(server.Get("/d/quotes.csv?s=USDEUR=X")->status, 200);
}

// The program end to end: a file imported by the operator is served; a store
// damaged while it was stopped is set aside at the next start, and today's
// rates are served on with a new, empty history.
TEST(HistoryAnswer, TheProgramServesAnImportAndSetsADamagedStoreAside)
{
    const fs::path data = fs::path(::testing::TempDir()) / "kelvix-history-program-data";
    const fs::path folder = fs::path(::testing::TempDir()) / "kelvix-history-program";
    fs::remove_all(data);
    std::string import = std::string(KELVIX_SERVICE_PROGRAM) + " --data-dir " + data.string() + " --import-history " +
        KELVIX_SOURCE_DIR + "/tests/fixtures/ecb/ecb-hist-90d-2014-05-06.xml 2>/dev/null";
    ASSERT_EQ(std::system(import.c_str()), 0);
    const std::vector<std::string> arguments = {"--offline", "--listen", "127.0.0.1:0", "--data-dir", data.string()};
    {
        ServiceProgram program;
        ASSERT_TRUE(StartServiceProgram(program, KELVIX_SERVICE_PROGRAM, folder, arguments));
        auto reply = httplib::Client("127.0.0.1", program.port).Get("/history.csv?s=EURJPY&d=1");
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->body, "2014-05-06,141.89\n");
    }
    {
        std::ofstream(data / HISTORY_FILE_NAME, std::ios::trunc) << std::string(4096, 'x');
    }
    ServiceProgram program;
    ASSERT_TRUE(StartServiceProgram(program, KELVIX_SERVICE_PROGRAM, folder, arguments));
    httplib::Client client("127.0.0.1", program.port);
    EXPECT_EQ(client.Get("/d/quotes.csv?s=USDEUR=X")->status, 200);
    EXPECT_EQ(client.Get("/history.csv?s=EURJPY&d=1")->status, 404);
    StopServiceProgram(program);
    EXPECT_NE(ServiceProgramLog(program).find("set aside as"), std::string::npos) << ServiceProgramLog(program);
    int aside = 0;
    for (const auto& entry : fs::directory_iterator(data))
        aside += entry.path().filename().string().find(".damaged-") != std::string::npos &&
            fs::file_size(entry.path()) == 4096;
    EXPECT_EQ(aside, 1);
}

}  // namespace
}  // namespace kelvix::service::test
