// Filling the history from the past: the 2014 90-day file, the checks every
// imported day passes (jumps judged against the day before), the operator's
// --import-history, and the provider filling a young history on loopback.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "service/providers/ecb_feed.h"
#include "service/providers/ecb_history.h"
#include "service/providers/feed_refresh.h"
#include "service/history/history_import.h"
#include "service/providers/history_fill.h"
#include "service/providers/provider_schedule.h"
#include "service/history/history_store.h"
#include "tests/service/feed_server.h"
#include "tests/service/fixtures.h"

namespace kelvix::service::test {
namespace {

namespace fs = std::filesystem;

constexpr char HISTORY_2014[] = "tests/fixtures/ecb/ecb-hist-90d-2014-05-06.xml";
constexpr long long MAY_2014 = 1399420800;  // 2014-05-07 00:00 UTC

fs::path FreshDir(const char* name)
{
    fs::path dir = fs::path(::testing::TempDir()) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A reference rates document of the given days, each {time, "<Cube .../>..."}.
std::string EcbDays(const std::vector<std::pair<std::string, std::string>>& days)
{
    std::string xml = R"(<?xml version="1.0"?><gesmes:Envelope xmlns:gesmes="g" xmlns="e"><Cube>)";
    for (const auto& [time, cubes] : days)
        xml += "<Cube time=\"" + time + "\">" + cubes + "</Cube>";
    return xml + "</Cube></gesmes:Envelope>";
}

std::string Cubes(const std::string& usd, const std::string& jpy)
{
    return R"(<Cube currency="USD" rate=")" + usd + R"("/><Cube currency="JPY" rate=")" + jpy + R"("/>)";
}

std::map<std::int32_t, double> SeriesOf(const HistoryStore& store, const char* code)
{
    std::map<std::int32_t, double> days;
    auto history = CurrentHistory(store);
    if (const HistorySeries* series = FindSeries(*history, code))
        for (std::size_t i = 0; i < series->days.size(); ++i)
            days[series->days[i]] = series->rates[i];
    return days;
}

TEST(HistoryImport, The2014NinetyDayFileImportsAsSixtyOneWholeDays)
{
    std::vector<RateSet> days;
    std::string why;
    ASSERT_TRUE(ParseEcbHistory(SourceFile(HISTORY_2014), days, why)) << why;
    ASSERT_EQ(days.size(), 61u);
    EXPECT_EQ(days.front().quotes.front().date, "2/6/2014");
    EXPECT_EQ(days.back().quotes.front().date, "5/6/2014");

    fs::path dir = FreshDir("kelvix-history-2014");
    HistoryStore store;
    std::vector<std::string> notes;
    ASSERT_TRUE(OpenHistoryStore(store, dir.string(), notes));
    HistoryImport result;
    ASSERT_TRUE(ImportHistoryDays(store, days, "ecb", {MAY_2014, nullptr, nullptr}, result)) << result.error;
    EXPECT_EQ(result.days, 61);
    EXPECT_TRUE(result.notes.empty()) << result.notes.front();
    EXPECT_EQ(HistoryDayCount(store), 61);
    // Every day holds all 33 currencies (31 quoted, the euro and the dollar).
    auto history = CurrentHistory(store);
    EXPECT_EQ(history->series.size(), 33u);
    for (const auto& [code, series] : history->series)
        EXPECT_EQ(series->days.size(), 61u) << code;
    EXPECT_EQ(history->newestDay, DayOfIso("2014-05-06"));
    // As the live feed converts: 141.89 yen and 1.3945 dollars per euro on 2014-05-06.
    EXPECT_DOUBLE_EQ(SeriesOf(store, "JPY").at(DayOfIso("2014-05-06")), 141.89 / 1.3945);
    EXPECT_DOUBLE_EQ(SeriesOf(store, "EUR").at(DayOfIso("2014-05-06")), 1 / 1.3945);
}

// Currencies the bank has since dropped (CYP) or renamed (ROL, now RON) keep
// their own codes and only the days they were quoted on; codes the service
// does not know are skipped, named in one note.
TEST(HistoryImport, DroppedAndRenamedCurrenciesKeepTheirOwnDays)
{
    const std::string until = Cubes("1.30", "140") + R"(<Cube currency="CYP" rate="0.58"/>)" +
        R"(<Cube currency="ROL" rate="36000"/><Cube currency="QQQ" rate="2"/><Cube currency="ABC" rate="3"/>)";
    const std::string after = Cubes("1.30", "141") + R"(<Cube currency="RON" rate="3.6"/><Cube currency="QQQ" rate="2"/>)";
    HistoryDays days;
    std::string why;
    ASSERT_TRUE(ParseEcbHistory(EcbDays({{"2005-07-04", after}, {"2005-07-01", until}, {"2005-06-30", until}}),
                                days, why))
        << why;
    fs::path dir = FreshDir("kelvix-history-codes");
    HistoryStore store;
    std::vector<std::string> notes;
    ASSERT_TRUE(OpenHistoryStore(store, dir.string(), notes));
    HistoryImport result;
    ASSERT_TRUE(ImportHistoryDays(store, days, "ecb", {MAY_2014, nullptr, nullptr}, result)) << result.error;
    EXPECT_EQ(result.days, 3);
    EXPECT_EQ(result.notes, std::vector<std::string>{"skipped 2 unknown codes: ABC QQQ"});
    const std::int32_t june30 = DayOfIso("2005-06-30"), july1 = june30 + 1, july4 = june30 + 4;
    using Days = std::vector<std::int32_t>;
    auto daysOf = [&](const char* code) {
        Days held;
        for (const auto& [day, rate] : SeriesOf(store, code))
            held.push_back(day);
        return held;
    };
    EXPECT_EQ(daysOf("CYP"), (Days{june30, july1}));
    EXPECT_EQ(daysOf("ROL"), (Days{june30, july1}));
    EXPECT_EQ(daysOf("RON"), (Days{july4}));
    EXPECT_EQ(daysOf("JPY"), (Days{june30, july1, july4}));
    EXPECT_TRUE(daysOf("QQQ").empty());
    EXPECT_DOUBLE_EQ(SeriesOf(store, "ROL").at(july1), 36000 / 1.30);
}

// Each file is refused whole: nothing of it is written.
TEST(HistoryImport, AFlawedDayRefusesTheWholeFile)
{
    const std::string good = Cubes("1.30", "140");
    struct Case {
        const char* label;
        std::string xml;
        const char* why;
    };
    const Case cases[] = {
        {"a day after tomorrow", EcbDays({{"2014-05-05", good}, {"2014-05-09", good}}), "later than tomorrow"},
        {"a rate that is no number", EcbDays({{"2014-05-05", good}, {"2014-05-06", Cubes("1.30", "-4")}}),
         "2014-05-06: rate of JPY"},
        {"a day given twice", EcbDays({{"2014-05-05", good}, {"2014-05-05", Cubes("1.30", "150")}}), "given twice"},
        {"a dollar-based rate out of bounds", EcbDays({{"2014-05-05", Cubes("0.0000000000001", "140")}}),
         "out of range"},
        {"a day before 1970, the first day kept", EcbDays({{"1969-12-31", good}, {"2014-05-05", good}}),
         "before 1/1/1970"},
        {"not XML", "<Cube time=", "not XML"},
    };
    fs::path dir = FreshDir("kelvix-history-refused");
    HistoryStore store;
    std::vector<std::string> notes;
    ASSERT_TRUE(OpenHistoryStore(store, dir.string(), notes));
    for (const Case& c : cases) {
        std::vector<RateSet> days;
        HistoryImport result;
        bool parsed = ParseEcbHistory(c.xml, days, result.error);
        if (parsed)
            EXPECT_FALSE(ImportHistoryDays(store, days, "ecb", {MAY_2014, nullptr, nullptr}, result)) << c.label;
        EXPECT_NE(result.error.find(c.why), std::string::npos) << c.label << ": " << result.error;
        EXPECT_EQ(HistoryDayCount(store), 0) << c.label;
    }
}

// A tenfold jump is judged against the day before it, in the file or in the
// store, never against today's served rate; a level seen again the next day
// is taken from then on.
TEST(HistoryImport, JumpsAreJudgedAgainstTheDayBefore)
{
    const double USD = 1.25;  // dollars per euro on every day below: JPY per dollar is yen per euro / 1.25
    struct Case {
        const char* label;
        double storedBefore;  // JPY per dollar in the store on 2014-05-01; 0: none
        std::vector<std::pair<std::string, std::string>> days;
        std::map<std::string, double> kept;  // JPY per euro kept for each day
        double storedOnFirstDay = 0;         // JPY per dollar in the store on the file's first day; 0: none
    };
    const Case cases[] = {
        {"steady days, whatever the store held long before",
         0,
         {{"2014-05-05", Cubes("1.25", "140")}, {"2014-05-06", Cubes("1.25", "141")}},
         {{"2014-05-05", 140}, {"2014-05-06", 141}}},
        {"a stray day is left out",
         0,
         {{"2014-05-02", Cubes("1.25", "140")},
          {"2014-05-05", Cubes("1.25", "14000")},
          {"2014-05-06", Cubes("1.25", "141")}},
         {{"2014-05-02", 140}, {"2014-05-06", 141}}},
        {"a new level confirmed by the next day",
         0,
         {{"2014-05-02", Cubes("1.25", "140")},
          {"2014-05-05", Cubes("1.25", "1.4")},
          {"2014-05-06", Cubes("1.25", "1.41")}},
         {{"2014-05-02", 140}, {"2014-05-06", 1.41}}},
        {"the first day against the store's day before",
         112,  // 140 yen per euro
         {{"2014-05-05", Cubes("1.25", "1500")}, {"2014-05-06", Cubes("1.25", "141")}},
         {{"2014-05-06", 141}}},
        {"the first day against the store's day before it, never against itself",
         112,  // 140 yen per euro, then 1500 on the file's first day
         {{"2014-05-05", Cubes("1.25", "1500")}, {"2014-05-06", Cubes("1.25", "141")}},
         {{"2014-05-06", 141}},
         1200},
    };
    for (const Case& c : cases) {
        fs::path dir = FreshDir("kelvix-history-jumps");
        HistoryStore store;
        std::vector<std::string> notes;
        ASSERT_TRUE(OpenHistoryStore(store, dir.string(), notes));
        std::string error;
        if (c.storedBefore > 0)
            ASSERT_TRUE(RecordHistory(store, {{"JPY", DayOfIso("2014-05-01"), c.storedBefore, 0, "ecb"}}, error));
        if (c.storedOnFirstDay > 0)
            ASSERT_TRUE(
                RecordHistory(store, {{"JPY", DayOfIso(c.days[0].first), c.storedOnFirstDay, 0, "ecb"}}, error));
        // Today's served yen is far from every day of the file: it judges none of them.
        RateSet served = MakeSet({{"USD", 1}, {"JPY", 30000}}, "5/7/2014");
        std::vector<RateSet> days;
        ASSERT_TRUE(ParseEcbHistory(EcbDays(c.days), days, error)) << c.label << ": " << error;
        HistoryImport result;
        ASSERT_TRUE(ImportHistoryDays(store, days, "ecb", {MAY_2014, nullptr, &served}, result)) << c.label;
        std::map<std::int32_t, double> expected;
        if (c.storedBefore > 0)
            expected[DayOfIso("2014-05-01")] = c.storedBefore;
        if (c.storedOnFirstDay > 0)
            expected[DayOfIso(c.days[0].first)] = c.storedOnFirstDay;
        for (const auto& [day, yen] : c.kept)
            expected[DayOfIso(day)] = yen / USD;
        std::map<std::int32_t, double> got = SeriesOf(store, "JPY");
        ASSERT_EQ(got.size(), expected.size()) << c.label;
        for (const auto& [day, rate] : expected)
            EXPECT_DOUBLE_EQ(got[day], rate) << c.label << " day " << day;
    }
}

int RunProgram(const std::string& arguments, const fs::path& log)
{
    std::string command = std::string(KELVIX_SERVICE_PROGRAM) + " " + arguments + " >" + log.string() + " 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(HistoryImport, TheOperatorImportsAFileAndTheProgramExitsWithItsStatus)
{
    fs::path dir = FreshDir("kelvix-history-option");
    fs::path data = dir / "data", bad = dir / "bad.xml", log = dir / "log";
    std::string file = std::string(KELVIX_SOURCE_DIR) + "/" + HISTORY_2014;
    {
        std::ofstream(bad) << EcbDays({{"2014-05-05", Cubes("1.30", "0")}});
    }
    EXPECT_EQ(RunProgram("--offline --data-dir " + data.string() + " --import-history " + bad.string(), log), 2);
    std::string said;
    ReadSmallFile(log.string(), 1 << 16, said);
    EXPECT_NE(said.find("nothing written"), std::string::npos) << said;
    EXPECT_EQ(RunProgram("--offline --data-dir " + data.string() + " --import-history " + file, log), 0);
    ReadSmallFile(log.string(), 1 << 16, said);
    EXPECT_NE(said.find("imported 61 days"), std::string::npos) << said;
    EXPECT_EQ(RunProgram("--offline --data-dir " + data.string() + " --import-history " + (dir / "none").string(), log),
              2);
    HistoryStore store;
    std::vector<std::string> notes;
    ASSERT_TRUE(OpenHistoryStore(store, data.string(), notes));
    EXPECT_EQ(HistoryDayCount(store), 61);
}

// The history is filled from the 90-day file when it holds fewer than 60
// days, from the whole history file when it holds fewer days than the file,
// once each; a mirror of the daily feed without a history address fetches none.
TEST(HistoryImport, AHistoryIsFilledFromTheHistoryFilesOnce)
{
    FeedServer feed;
    feed.Set("/hist-90d.xml", {200, SourceFile(HISTORY_2014)});
    feed.Set("/hist.xml", {200, SourceFile(HISTORY_2014)});
    struct Case {
        const char* label;
        std::string historyUrl, fullHistoryUrl;
        long before;       // days the store holds first
        const char* path;  // the file fetched
        long fetches;      // of two attempts
        long days;         // the store holds after them
    };
    const Case cases[] = {
        {"the 90-day file fills a young history", feed.Url("/hist-90d.xml"), "", 1, "/hist-90d.xml", 1, 62},
        {"an old enough history is not filled", feed.Url("/hist-90d.xml"), "", 60, "/hist-90d.xml", 0, 60},
        {"a mirror without a history address", "", "", 1, "/hist-90d.xml", 0, 1},
        {"the whole history fills a store of fewer days", "", feed.Url("/hist.xml"), 60, "/hist.xml", 2, 121},
        {"the whole history before the 90-day file", feed.Url("/hist-90d.xml"), feed.Url("/hist.xml"), 1,
         "/hist-90d.xml", 0, 62},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::path dir = FreshDir("kelvix-history-fill");
        RateStore store;
        HistoryStore history;
        std::vector<std::string> notes;
        ASSERT_TRUE(OpenHistoryStore(history, dir.string(), notes));
        std::vector<HistoryRow> rows;
        for (long day = 0; day < c.before; ++day)
            rows.push_back({"JPY", std::int32_t(10000 + day), 100, (10000 + day) * 86400LL, "oxr"});
        std::string error;
        ASSERT_TRUE(RecordHistory(history, rows, error)) << error;
        InstallRates(store, MakeSnapshot(MakeSet({{"USD", 1}, {"JPY", 100}}, "5/5/2014")));
        ProviderRunner runner;
        runner.store = &store;
        runner.update.history = &history;
        runner.configured = {
            {FindProvider("ecb"), feed.Url("/daily.xml"), "", 14400, c.historyUrl, c.fullHistoryUrl}};
        int before = feed.Hits(c.path);
        FillTarget target = FillTargetOf(runner.configured);
        for (int attempt = 0; attempt < 2 && !target.url.empty(); ++attempt)
            EXPECT_TRUE(FillHistoryOnce(runner, target, MAY_2014, error)) << error;
        EXPECT_EQ(feed.Hits(c.path) - before, c.fetches);
        EXPECT_EQ(HistoryDayCount(history), c.days);
    }
}

// The fill runs on a thread and a schedule of its own: a history server that
// holds the fill back never delays the daily feed, and a stop ends both at
// once; a failing fill is tried again after a growing back-off.
TEST(HistoryImport, TheFillNeverDelaysTheDailyFeed)
{
    FeedServer feed;
    feed.Set("/daily.xml", {200, EcbDays({{"2014-05-06", Cubes("1.3945", "141.89")}})});
    feed.Set("/stalled.xml", {200, SourceFile(HISTORY_2014), "", 4000});
    feed.Set("/broken.xml", {500, "oops"});
    fs::path dir = FreshDir("kelvix-history-fill-thread");
    RateStore store;
    HistoryStore history;
    std::vector<std::string> notes;
    ASSERT_TRUE(OpenHistoryStore(history, dir.string(), notes));
    InstallRates(store, MakeSnapshot(MakeSet({{"USD", 1}, {"JPY", 100}}, "5/5/2014")));
    ProviderRunner runner;
    runner.store = &store;
    runner.update.history = &history;
    runner.configured = {{FindProvider("ecb"), feed.Url("/daily.xml"), "", 1, "", feed.Url("/stalled.xml")}};
    InitProviders(runner, std::time(nullptr));
    StartProviders(runner);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_GE(feed.Hits("/daily.xml"), 2);  // fetched each second while the fill waits
    EXPECT_EQ(feed.Hits("/stalled.xml"), 1);
    auto stopping = std::chrono::steady_clock::now();
    EXPECT_TRUE(StopProviders(runner, std::chrono::seconds(2)));
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(2));
    EXPECT_EQ(runner.fill.failures, 0);  // abandoned, not failed

    // A failure: tried again in 5 minutes, then 10, never later than a day.
    runner.configured = {{FindProvider("ecb"), feed.Url("/daily.xml"), "", 14400, "", feed.Url("/broken.xml")}};
    long long now = std::time(nullptr);
    StartProviders(runner);
    for (int i = 0; i < 100 && runner.fill.failures == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(StopProviders(runner, std::chrono::seconds(2)));
    EXPECT_EQ(runner.fill.failures, 1);
    EXPECT_NEAR(double(runner.fill.nextAttempt - now), 300, 5);
    EXPECT_EQ(NextFillAttempt(2, now) - now, 600);
    EXPECT_EQ(NextFillAttempt(20, now) - now, MAX_FILL_WAIT_SECONDS);
}

TEST(HistoryImport, OnlyTheProvidersOwnAddressImpliesItsPublicHistoryFile)
{
    const Provider* ecb = FindProvider("ecb");
    EXPECT_EQ(HistoryUrlOf({ecb, DEFAULT_FEED_URL, "", 1, ""}), DEFAULT_HISTORY_URL);
    EXPECT_EQ(HistoryUrlOf({ecb, "http://mirror/daily.xml", "", 1, ""}), "");
    EXPECT_EQ(HistoryUrlOf({ecb, "http://mirror/daily.xml", "", 1, "http://mirror/90d.xml"}), "http://mirror/90d.xml");
    EXPECT_EQ(HistoryUrlOf({FindProvider("oxr"), FindProvider("oxr")->defaultUrl, "k", 1, ""}), "");
}

}  // namespace
}  // namespace kelvix::service::test
