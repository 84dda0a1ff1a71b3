// No day is lost at any stop: an update stopped after each of its steps (a
// process ended there without a word, as by kill -9), or whose history write
// failed while another writer held the store and was then stopped, is
// followed by the service's own start; the saved set's day must then be in
// the history, and the provider's next answer completes it.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "service/history/history_store.h"
#include "service/providers/rate_update.h"
#include "service/rates/bundled_snapshot.h"
#include "service/rates/data_folder.h"
#include "service/service_startup.h"
#include "tests/service/fixtures.h"

namespace kelvix::service::test {
namespace {

namespace fs = std::filesystem;

constexpr long long NOW = 1767398400;  // 2026-01-03 00:00 UTC
const StartupLog QUIET = [](LogLevel, const std::string&) {};

RateSet Day1()
{
    return MakeSet({{"USD", 1}, {"EUR", 0.9}, {"JPY", 150}}, "1/1/2026");
}

RateSet Day2()
{
    return MakeSet({{"USD", 1}, {"EUR", 0.91}, {"JPY", 151}}, "1/2/2026");
}

// The service as it runs after a start: the history opened, the saved set served.
struct Service {
    std::shared_ptr<HistoryStore> history;
    RateStore store;
    UpdateState state;
    explicit Service(const std::string& dir, int busyMs = HISTORY_BUSY_MS)
    {
        ServiceOptions options;
        options.dataDir = dir;
        StartHistory(history, dir, "", QUIET);
        if (history)
            history->busyMs = busyMs;
        RateSet set;
        const char* source = "";
        LoadStartingSet(options, set, source, state.operatorCodes, QUIET);
        state.unrecorded = RecordStartingSet(history.get(), set, QUIET);
        state.history = history.get();
        InstallRates(store, MakeSnapshot(std::move(set)));
    }
    int Apply(RateSet set, const std::string& dir)
    {
        UpdateReport report;
        return ApplyRateSet(store, state, "oxr", std::move(set), dir, NOW, report);
    }
};

// Whether the history holds every quote of rates.json on its day (but the
// bundled snapshot's, which the first start served: not a provider's).
::testing::AssertionResult HistoryHoldsTheSavedSet(const std::string& dir, const HistoryStore& history)
{
    RateSet saved;
    std::string error;
    if (!LoadRateSetFile(dir, saved, error))
        return ::testing::AssertionFailure() << "no saved set: " << error;
    auto snapshot = CurrentHistory(history);
    for (const CurrencyQuote& q : saved.quotes) {
        if (q.provider == BUNDLED_PROVIDER)
            continue;
        const HistorySeries* series = FindSeries(*snapshot, q.code);
        auto day = series ? std::find(series->days.begin(), series->days.end(), DayOfQuoteDate(q.date))
                          : std::vector<std::int32_t>::const_iterator();
        if (!series || day == series->days.end())
            return ::testing::AssertionFailure() << q.code << " of " << q.date << " is not in the history";
        if (series->rates[std::size_t(day - series->days.begin())] != q.rate)
            return ::testing::AssertionFailure() << q.code << " of " << q.date << " has another rate";
    }
    return ::testing::AssertionSuccess();
}

TEST(HistoryStops, NoStopLosesTheSavedDay)
{
    constexpr int NO_STOP = -1;
    struct Case {
        const char* label;
        int stopAfter;          // the step after which the process ends, or NO_STOP
        bool historyLocked;     // another writer holds the store meanwhile
        const char* savedDate;  // what rates.json holds after the stop
    };
    const Case cases[] = {
        {"a stop after the checks", STEP_CHECKED, false, "1/1/2026"},
        {"a stop after the merge", STEP_MERGED, false, "1/1/2026"},
        {"a stop after the history write", STEP_RECORDED, false, "1/1/2026"},
        {"a stop after the save", STEP_SAVED, false, "1/2/2026"},
        {"a stop after serving", STEP_SERVED, false, "1/2/2026"},
        {"the history locked by another writer, then a stop", NO_STOP, true, "1/2/2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path dir = fs::path(::testing::TempDir()) / "kelvix-history-stops";
        fs::remove_all(dir);
        fs::create_directories(dir);
        {
            Service first(dir.string());
            ASSERT_EQ(first.Apply(Day1(), dir.string()), UPDATE_INSTALLED);
        }
        sqlite3* other = nullptr;
        if (c.historyLocked) {
            sqlite3_open((dir / HISTORY_FILE_NAME).c_str(), &other);
            ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        // The running service, in a process of its own that ends at the stop.
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Service running(dir.string(), 50);
            running.state.afterStep = [&c](UpdateStep step) {
                if (int(step) == c.stopAfter)
                    ::_exit(0);
            };
            running.Apply(Day2(), dir.string());
            ::_exit(c.stopAfter == NO_STOP ? 0 : 3);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the update did not reach its stop";
        if (other) {
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(other);
        }

        Service restarted(dir.string());
        RateSet saved;
        std::string error;
        ASSERT_TRUE(LoadRateSetFile(dir.string(), saved, error)) << error;
        EXPECT_EQ(FindQuote(saved, "EUR")->date, c.savedDate);
        EXPECT_TRUE(HistoryHoldsTheSavedSet(dir.string(), *restarted.history));
        // The provider answers the same again: the history then holds its day.
        restarted.Apply(Day2(), dir.string());
        EXPECT_TRUE(HistoryHoldsTheSavedSet(dir.string(), *restarted.history));
        EXPECT_EQ(FindQuote(saved, "EUR")->date, c.savedDate);
        EXPECT_EQ(CurrentHistory(*restarted.history)->newestDay, DayOfQuoteDate("1/2/2026"));
    }
}

}  // namespace
}  // namespace kelvix::service::test
