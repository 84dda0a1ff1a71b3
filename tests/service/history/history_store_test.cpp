// The rate history store: what an accepted set writes, a kill in the middle
// of writes, damaged stores set aside, and the snapshot held in memory.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "service/providers/ecb_feed.h"
#include "service/history/history_store.h"
#include "service/providers/rate_update.h"
#include "service/rates/rate_store.h"
#include "service/server/operator_answers.h"
#include "tests/service/fixtures.h"

namespace kelvix::service::test {
namespace {

namespace fs = std::filesystem;

fs::path FreshDir(const char* name)
{
    fs::path dir = fs::path(::testing::TempDir()) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Rows per day of the store, from its file, as sqlite3 would read it.
std::map<std::string, int> RowsPerDay(const fs::path& file)
{
    std::map<std::string, int> days;
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT day, count(*) FROM rate_history GROUP BY day", -1, &s, nullptr);
    while (s && sqlite3_step(s) == SQLITE_ROW)
        days[reinterpret_cast<const char*>(sqlite3_column_text(s, 0))] = sqlite3_column_int(s, 1);
    sqlite3_finalize(s);
    sqlite3_close(db);
    return days;
}

std::vector<HistoryRow> Day(std::int32_t day, int currencies, double level)
{
    std::vector<HistoryRow> rows;
    for (int i = 0; i < currencies; ++i)
        rows.push_back({std::string{'A', char('A' + i / 26), char('A' + i % 26)}, day, level + i, day * 86400LL, "t"});
    return rows;
}

constexpr std::int32_t DAY0 = 20000;   // 2024-10-04
constexpr long long NOW = 1765987200;  // 2025-12-17 16:00 UTC

TEST(HistoryStore, KeepsTheLastValueOfEachDayAcrossReopeningAndCutsTheWindow)
{
    fs::path dir = FreshDir("kelvix-history-basic");
    {
        HistoryStore store;
        std::vector<std::string> notes;
        ASSERT_TRUE(OpenHistoryStore(store, dir.string(), notes));
        std::string error;
        ASSERT_TRUE(RecordHistory(store, Day(DAY0, 3, 1.0), error)) << error;
        ASSERT_TRUE(RecordHistory(store, {{"AAA", DAY0, 7.5, DAY0 * 86400LL + 60, "t"}}, error)) << error;  // later
        EXPECT_EQ(FindSeries(*CurrentHistory(store), "AAA")->rates, std::vector<double>{7.5});  // served at once
        ASSERT_TRUE(RecordHistory(store, {{"AAA", DAY0, 8.5, DAY0 * 86400LL, "t"}}, error)) << error;  // earlier
        EXPECT_EQ(FindSeries(*CurrentHistory(store), "AAA")->rates, std::vector<double>{7.5});
        ASSERT_TRUE(RecordHistory(store, Day(DAY0 - MAX_HISTORY_DAYS, 1, 9.0), error)) << error;  // outside the window
        EXPECT_EQ(HistoryDayCount(store), 2);
    }
    HistoryStore store;
    std::vector<std::string> notes;
    ASSERT_TRUE(OpenHistoryStore(store, dir.string(), notes));
    auto history = CurrentHistory(store);
    EXPECT_EQ(history->newestDay, DAY0);
    const HistorySeries* aaa = FindSeries(*history, "AAA");
    ASSERT_TRUE(aaa);
    EXPECT_EQ(aaa->days, std::vector<std::int32_t>{DAY0});  // the day 3650 days back is held on disk only
    EXPECT_EQ(aaa->rates, std::vector<double>{7.5});
    EXPECT_EQ(FindSeries(*history, "AAB")->rates, std::vector<double>{2.0});
    EXPECT_FALSE(FindSeries(*history, "ZZZ"));
}

// A writer killed at a random point leaves a store that opens, holding whole
// days only: every day it holds has all its currencies.
TEST(HistoryStore, AKillDuringWritesLeavesWholeDaysOnly)
{
    constexpr int CURRENCIES = 40;
    fs::path dir = FreshDir("kelvix-history-kill");
    for (int round = 0; round < 3; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            HistoryStore store;
            std::vector<std::string> notes;
            if (!OpenHistoryStore(store, dir.string(), notes))
                ::_exit(3);
            std::string error;
            for (std::int32_t day = DAY0 + round * 1000;; ++day)
                RecordHistory(store, Day(day, CURRENCIES, day), error);
        }
        // Killed once this round's writer has committed a day (a loaded
        // machine may take a while to start it), at a point that moves.
        for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
             RowsPerDay(dir / HISTORY_FILE_NAME).size() <= std::size_t(round) &&
             std::chrono::steady_clock::now() < end;)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(50 + 70 * round));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended before it was killed";

        HistoryStore store;
        std::vector<std::string> notes;
        ASSERT_TRUE(OpenHistoryStore(store, dir.string(), notes));
        for (const std::string& note : notes)
            EXPECT_EQ(note.find("set aside"), std::string::npos) << note;
        auto days = RowsPerDay(dir / HISTORY_FILE_NAME);
        EXPECT_GT(days.size(), std::size_t(round)) << "round " << round;
        for (const auto& [day, rows] : days)
            EXPECT_EQ(rows, CURRENCIES) << day;
    }
}

// A store whose files SQLite would follow or fail on: the write-ahead log
// or its index planted as a folder or a link beside a good store.
void GoodStoreWith(const fs::path& f, const char* suffix, bool folder)
{
    {
        HistoryStore store;
        std::vector<std::string> notes;
        OpenHistoryStore(store, f.parent_path().string(), notes);
        std::string error;
        RecordHistory(store, Day(DAY0, 2, 1.0), error);
    }
    fs::path planted = f.string() + suffix;
    fs::remove(planted);
    if (folder)
        fs::create_directories(planted / "inside");
    else
        fs::create_symlink(f.parent_path() / "elsewhere", planted);
}

// Each damaged store is set aside under a new name, kept as it was, and a new
// one takes its place and records; the note names the file at fault.
TEST(HistoryStore, ADamagedStoreIsSetAsideAndANewOneStarted)
{
    struct Case {
        const char* label;
        void (*plant)(const fs::path& file);
        const char* fault = "";  // the file the note names: the store, or its -wal or -shm
    };
    const Case cases[] = {
        {"not a database", [](const fs::path& f) { std::ofstream(f) << std::string(8192, 'x'); }},
        {"another program's database",
         [](const fs::path& f) {
             sqlite3* db = nullptr;
             sqlite3_open(f.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('mine')", nullptr, nullptr,
                          nullptr);
             sqlite3_close(db);
         }},
        {"a store whose pages are overwritten",
         [](const fs::path& f) {
             {
                 HistoryStore store;
                 std::vector<std::string> notes;
                 OpenHistoryStore(store, f.parent_path().string(), notes);
                 std::string error;
                 for (int day = 0; day < 40; ++day)
                     RecordHistory(store, Day(DAY0 + day, 60, 1.0), error);
             }
             std::fstream file(f, std::ios::in | std::ios::out | std::ios::binary);
             file.seekp(4096);  // the table's root page, its header first
             file << std::string(4096, '\xff');
         }},
        {"a folder", [](const fs::path& f) { fs::create_directories(f / "inside"); }},
        {"a symbolic link", [](const fs::path& f) { fs::create_symlink("/dev/null", f); }},
        {"its -wal a folder", [](const fs::path& f) { GoodStoreWith(f, "-wal", true); }, "-wal"},
        {"its -wal a link", [](const fs::path& f) { GoodStoreWith(f, "-wal", false); }, "-wal"},
        {"its -shm a link", [](const fs::path& f) { GoodStoreWith(f, "-shm", false); }, "-shm"},
        {"a -wal folder without a store", [](const fs::path& f) { fs::create_directories(f.string() + "-wal"); },
         "-wal"},
    };
    for (const Case& c : cases) {
        fs::path dir = FreshDir("kelvix-history-damaged");
        fs::path file = dir / HISTORY_FILE_NAME;
        c.plant(file);
        HistoryStore store;
        std::vector<std::string> notes;
        ASSERT_TRUE(OpenHistoryStore(store, dir.string(), notes)) << c.label;
        ASSERT_EQ(notes.size(), 1u) << c.label << ": " << (notes.empty() ? "" : notes[0]);
        EXPECT_NE(notes[0].find("set aside as"), std::string::npos) << c.label << ": " << notes[0];
        EXPECT_EQ(notes[0].find("history: " + file.string() + c.fault + " "), 0u) << c.label << ": " << notes[0];
        int aside = 0;
        for (const auto& entry : fs::directory_iterator(dir))
            aside += entry.path().filename().string().rfind(std::string(HISTORY_FILE_NAME) + ".damaged-", 0) == 0;
        EXPECT_GE(aside, 1) << c.label;
        std::string error;
        EXPECT_TRUE(RecordHistory(store, Day(DAY0, 2, 1.0), error)) << c.label << ": " << error;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << c.label;
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "elsewhere"))) << c.label << ": a link was followed";
    }
}

// The folder may be reached through links, as the unit's StateDirectory is
// under DynamicUser (/var/lib/NAME -> private/NAME): the store opens in the
// folder it leads to, and reopens there with what it recorded.
TEST(HistoryStore, OpensInAFolderReachedThroughLinks)
{
    fs::path base = FreshDir("kelvix-history-linked");
    fs::create_directories(base / "private" / "kelvix-rate-service-8573");
    fs::create_directory_symlink("private/kelvix-rate-service-8573", base / "kelvix-rate-service-8573");
    fs::create_directory_symlink(base, base.string() + "-link");
    const std::string linked = base.string() + "-link/kelvix-rate-service-8573";
    for (int start = 0; start < 2; ++start) {
        HistoryStore store;
        std::vector<std::string> notes;
        ASSERT_TRUE(OpenHistoryStore(store, linked, notes)) << (notes.empty() ? "" : notes[0]);
        EXPECT_TRUE(notes.empty()) << notes[0];
        std::string error;
        if (start == 0)
            ASSERT_TRUE(RecordHistory(store, Day(DAY0, 2, 1.0), error)) << error;
        EXPECT_EQ(CurrentHistory(store)->newestDay, DAY0);
    }
    EXPECT_TRUE(fs::is_regular_file(base / "private" / "kelvix-rate-service-8573" / HISTORY_FILE_NAME));
    fs::remove(base.string() + "-link");
}

// An accepted set writes its quotes on their own days, one older than the
// served quote too (it is its day's quote, whichever order the answers came
// in); a quote held back as a jump is not history.
TEST(HistoryStore, AnAcceptedSetRecordsItsQuotesOnTheirOwnDays)
{
    fs::path dir = FreshDir("kelvix-history-accepted");
    RateStore store;
    HistoryStore historyStore;
    std::vector<std::string> notes;
    ASSERT_TRUE(OpenHistoryStore(historyStore, dir.string(), notes));
    InstallRates(store, MakeSnapshot(MakeSet({{"USD", 1}, {"EUR", 0.9}, {"JPY", 150}, {"GBP", 0.8}}, "12/16/2025")));
    UpdateState state;
    state.history = &historyStore;
    UpdateReport report;
    RateSet incoming = MakeSet({{"USD", 1}, {"EUR", 0.91}, {"JPY", 1600}, {"GBP", 0.79}}, "12/17/2025");
    incoming.quotes[1].date = "12/15/2025";  // GBP, older than the served quote
    ASSERT_EQ(ApplyRateSet(store, state, "oxr", incoming, dir.string(), NOW, report), UPDATE_INSTALLED) << report.error;
    auto history = CurrentHistory(historyStore);
    const std::int32_t today = DayOfQuoteDate("12/17/2025");
    ASSERT_TRUE(FindSeries(*history, "EUR"));
    EXPECT_EQ(FindSeries(*history, "EUR")->days, std::vector<std::int32_t>{today});
    EXPECT_EQ(FindSeries(*history, "EUR")->rates, std::vector<double>{0.91});
    EXPECT_TRUE(FindSeries(*history, "USD"));
    EXPECT_FALSE(FindSeries(*history, "JPY"));  // held back
    ASSERT_TRUE(FindSeries(*history, "GBP"));  // older than served, on its own day
    EXPECT_EQ(FindSeries(*history, "GBP")->days, std::vector<std::int32_t>{today - 2});
    EXPECT_EQ(RowsPerDay(dir / HISTORY_FILE_NAME), (std::map<std::string, int>{{"2025-12-15", 1}, {"2025-12-17", 2}}));
}

// Every row of the store is read as untrusted: one that is not a currency
// code, a day from 1970-01-01 to tomorrow and a rate within the bounds is
// skipped and counted, and never decides the newest day nor hides another.
TEST(HistoryStore, UnusableRowsAreSkippedAndCounted)
{
    struct Case {
        const char* label;
        const char* row;  // values of one row planted beside EUR's and JPY's two real days
    };
    const Case cases[] = {
        {"a day that is no date", "'EUR', 'zzzz', 0.9"},
        {"a day that is no calendar day", "'EUR', '2024-02-30', 0.9"},
        {"a day in the future", "'EUR', '2099-01-01', 0.9"},
        {"a day before 1970", "'EUR', '1969-12-31', 0.9"},
        {"a day with a time", "'EUR', '2024-10-05T00:00', 0.9"},
        {"a rate of 0", "'JPY', '2024-10-05', 0"},
        {"a negative rate", "'JPY', '2024-10-05', -150"},
        {"a rate below the bounds", "'JPY', '2024-10-05', 1e-13"},
        {"a rate above the bounds", "'JPY', '2024-10-05', 1e13"},
        {"an infinite rate", "'JPY', '2024-10-05', 9e999"},
        {"a rate that is text", "'JPY', '2024-10-05', 'cheap'"},
        {"a code in lower case", "'jpy', '2024-10-05', 150"},
        {"a code of four letters", "'JPYX', '2024-10-05', 150"},
    };
    for (const Case& c : cases) {
        fs::path dir = FreshDir("kelvix-history-untrusted");
        {
            HistoryStore store;
            std::vector<std::string> notes;
            ASSERT_TRUE(OpenHistoryStore(store, dir.string(), notes));
            std::string error;
            ASSERT_TRUE(RecordHistory(store, {{"EUR", DAY0 - 1, 0.8, 0, "t"}, {"JPY", DAY0 - 1, 140, 0, "t"}}, error));
            ASSERT_TRUE(RecordHistory(store, {{"EUR", DAY0, 0.9, 0, "t"}, {"JPY", DAY0, 150, 0, "t"}}, error));
        }
        sqlite3* db = nullptr;
        sqlite3_open((dir / HISTORY_FILE_NAME).c_str(), &db);
        std::string insert = std::string("INSERT INTO rate_history VALUES (") + c.row + ", 0, 't')";
        ASSERT_EQ(sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << c.label;
        sqlite3_close(db);

        HistoryStore store;
        std::vector<std::string> notes;
        ASSERT_TRUE(OpenHistoryStore(store, dir.string(), notes, NOW)) << c.label;
        auto history = CurrentHistory(store);
        EXPECT_EQ(history->newestDay, DAY0) << c.label;
        for (const char* code : {"EUR", "JPY"}) {
            ASSERT_TRUE(FindSeries(*history, code)) << c.label;
            EXPECT_EQ(FindSeries(*history, code)->days, (std::vector<std::int32_t>{DAY0 - 1, DAY0})) << c.label;
        }
        EXPECT_EQ(FindSeries(*history, "EUR")->rates, (std::vector<double>{0.8, 0.9})) << c.label;
        EXPECT_EQ(store.skippedRows, 1) << c.label;
        ASSERT_EQ(notes.size(), 1u) << c.label;
        EXPECT_EQ(notes[0].find("history: skipped 1 unusable rows"), 0u) << notes[0];
    }
}

// The metrics show the history's state and size, its skipped rows and its
// failed writes (a writer holding the store's lock), and a service without
// one as not kept.
TEST(HistoryStore, TheMetricsShowTheHistory)
{
    fs::path dir = FreshDir("kelvix-history-metrics");
    HistoryStore store;
    std::vector<std::string> notes;
    ASSERT_TRUE(OpenHistoryStore(store, dir.string(), notes));
    std::string error;
    ASSERT_TRUE(RecordHistory(store, Day(DAY0 - 1, 3, 1.0), error));
    ASSERT_TRUE(RecordHistory(store, Day(DAY0, 2, 1.0), error));
    auto metrics = [&](const HistoryStore* history, long long now) {
        return BuildOperatorAnswer(ROUTE_METRICS, nullptr, {}, ProcessMetrics(), now, history).body;
    };
    auto has = [](const std::string& text, const std::string& line) {
        return text.find("\n" + line + "\n") != std::string::npos;
    };
    std::string open = metrics(&store, NOW);
    for (const char* line : {"kelvix_history_state{state=\"open\"} 1", "kelvix_history_state{state=\"not_kept\"} 0",
                             "kelvix_history_days 2", "kelvix_history_rows 5", "kelvix_history_skipped_rows 0",
                             "kelvix_history_write_failures_total 0", "kelvix_history_failing_seconds 0"})
        EXPECT_TRUE(has(open, line)) << line << "\n" << open;
    EXPECT_TRUE(has(open, "kelvix_history_newest_day_timestamp_seconds " + std::to_string(DAY0 * 86400LL))) << open;

    store.busyMs = 20;
    sqlite3* other = nullptr;
    sqlite3_open((dir / HISTORY_FILE_NAME).c_str(), &other);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(RecordHistory(store, Day(DAY0 + 1, 2, 1.0), error, NOW));
    EXPECT_FALSE(RecordHistory(store, Day(DAY0 + 1, 2, 1.0), error, NOW + 60));
    std::string failing = metrics(&store, NOW + 100);
    EXPECT_TRUE(has(failing, "kelvix_history_write_failures_total 2")) << failing;
    EXPECT_TRUE(has(failing, "kelvix_history_failing_seconds 100")) << failing;  // since the first of the two
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_TRUE(RecordHistory(store, Day(DAY0 + 1, 2, 1.0), error, NOW + 120)) << error;
    EXPECT_TRUE(has(metrics(&store, NOW + 130), "kelvix_history_failing_seconds 0"));

    std::string none = metrics(nullptr, NOW);
    EXPECT_TRUE(has(none, "kelvix_history_state{state=\"not_kept\"} 1")) << none;
    EXPECT_TRUE(has(none, "kelvix_history_state{state=\"open\"} 0")) << none;
}

}  // namespace
}  // namespace kelvix::service::test
