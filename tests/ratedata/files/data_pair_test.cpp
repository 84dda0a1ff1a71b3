// The replacement of the data pair and the recovery at start-up, over a
// simulated folder: a crash after every single file operation, each followed
// by recovery and a load, and the failures a real folder gives (a file held
// open, a rename refused).
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ratedata/files/data_pair.h"

namespace {

// A folder of named files whose contents tell which pair they belong to
// ("old", "new", or "partial" for a new file not yet whole). After `budget`
// changing operations it "crashes": nothing changes any more.
struct SimulatedFolder {
    std::map<std::string, std::string> files;
    int budget = 1 << 30;
    std::string failMove;    // "from>to" of a rename that is refused
    std::string failRemove;  // name of a file that cannot be removed

    bool Alive() { return budget > 0 && budget-- > 0; }

    static SimulatedFolder& Of(void* context) { return *static_cast<SimulatedFolder*>(context); }
    static FileResult Exists(void* context, const char* name)
    {
        SimulatedFolder& folder = Of(context);
        if (folder.budget <= 0)
            return FileResult::FAILED;
        return folder.files.count(name) ? FileResult::DONE : FileResult::MISSING;
    }
    static FileResult Move(void* context, const char* from, const char* to)
    {
        SimulatedFolder& folder = Of(context);
        if (!folder.files.count(from))
            return folder.budget > 0 ? FileResult::MISSING : FileResult::FAILED;
        if (folder.failMove == std::string(from) + ">" + to || !folder.Alive())
            return FileResult::FAILED;
        folder.files[to] = folder.files[from];
        folder.files.erase(from);
        return FileResult::DONE;
    }
    static FileResult Remove(void* context, const char* name)
    {
        SimulatedFolder& folder = Of(context);
        if (!folder.files.count(name))
            return folder.budget > 0 ? FileResult::MISSING : FileResult::FAILED;
        if (folder.failRemove == name || !folder.Alive())
            return FileResult::FAILED;
        folder.files.erase(name);
        return FileResult::DONE;
    }
    DataFileOps Ops() { return DataFileOps{this, Exists, Move, Remove}; }

    // A file written in two steps: created, then whole.
    bool Write(const char* name, const std::string& contents)
    {
        if (!Alive())
            return false;
        files[name] = "partial";
        if (!Alive())
            return false;
        files[name] = contents;
        return true;
    }

    std::string Pair() const
    {
        auto text = [this](const char* name) {
            auto found = files.find(name);
            return found == files.end() ? std::string("-") : found->second;
        };
        return text(CURRENCY_FILE_NAME) + "/" + text(RATE_FILE_NAME);
    }
    bool Holds(const char* name) const { return files.count(name) != 0; }
};

// The update as the program runs it once the download has been checked.
uint32_t Update(SimulatedFolder& folder)
{
    const DataFileOps ops = folder.Ops();
    if (!PrepareDataPair(ops))
        return 0;
    if (!folder.Write(NEW_CURRENCY_FILE_NAME, "new") || !folder.Write(NEW_RATE_FILE_NAME, "new")) {
        DiscardNewPair(ops);
        return 0;
    }
    return ReplaceDataPair(ops);
}

struct Start {
    const char* what;
    std::map<std::string, std::string> files;
    bool goodPair;  // a whole pair the user could load before the update
};

const Start STARTS[] = {
    {"an old pair", {{CURRENCY_FILE_NAME, "old"}, {RATE_FILE_NAME, "old"}}, true},
    {"no data yet", {}, false},
    {"rate.dat alone", {{RATE_FILE_NAME, "old"}}, false},
    {"currency.dat alone", {{CURRENCY_FILE_NAME, "old"}}, false},
    {"an old pair and leftovers of an earlier download",
     {{CURRENCY_FILE_NAME, "old"}, {RATE_FILE_NAME, "old"}, {NEW_CURRENCY_FILE_NAME, "partial"}},
     true},
    // No crash of an update leaves this: currency.new removed by something
    // else while a replacement waited. Finishing it would pair old
    // currencies with new rates.
    {"a replacement under way whose currency.new is gone",
     {{CURRENCY_FILE_NAME, "old"}, {OLD_RATE_FILE_NAME, "old"}, {NEW_RATE_FILE_NAME, "new"}},
     true},
    // The same with rate.new gone: no new rates to put in place, and rate.old
    // holds the only rates left.
    {"a replacement under way whose rate.new is gone",
     {{CURRENCY_FILE_NAME, "old"}, {OLD_RATE_FILE_NAME, "old"}, {NEW_CURRENCY_FILE_NAME, "new"}},
     true},
};

TEST(DataPair, ACrashAfterAnyOperationLeavesAWholePairAfterRecovery)
{
    for (const Start& start : STARTS) {
        SimulatedFolder whole;
        whole.files = start.files;
        ASSERT_TRUE(Update(whole)) << start.what;
        ASSERT_EQ(whole.Pair(), "new/new") << start.what;
        ASSERT_FALSE(whole.Holds(OLD_RATE_FILE_NAME));
        const int operations = (1 << 30) - whole.budget;

        for (int crashAfter = 0; crashAfter <= operations; ++crashAfter) {
            SCOPED_TRACE(std::string(start.what) + ", crash after operation " + std::to_string(crashAfter));
            SimulatedFolder folder;
            folder.files = start.files;
            folder.budget = crashAfter;
            Update(folder);

            SimulatedFolder restarted;  // the next start, on what the crash left
            restarted.files = folder.files;
            ASSERT_TRUE(RecoverDataPair(restarted.Ops()));
            const std::string pair = restarted.Pair();
            EXPECT_EQ(pair.find("partial"), std::string::npos) << pair;
            EXPECT_TRUE(pair != "old/new" && pair != "new/old") << "a mixed pair: " << pair;
            if (start.goodPair) {
                EXPECT_TRUE(pair == "old/old" || pair == "new/new") << pair;
            }
            if (crashAfter == operations) {
                EXPECT_EQ(pair, "new/new");
            }
            EXPECT_FALSE(restarted.Holds(OLD_RATE_FILE_NAME));
            EXPECT_FALSE(restarted.Holds(NEW_CURRENCY_FILE_NAME));
            EXPECT_FALSE(restarted.Holds(NEW_RATE_FILE_NAME));
            // And the next update runs from there.
            EXPECT_TRUE(Update(restarted));
            EXPECT_EQ(restarted.Pair(), "new/new");
        }
    }
}

TEST(DataPair, FailuresKeepOneWholePair)
{
    struct Case {
        const char* what;
        std::string failMove, failRemove;
        uint32_t updated;
        const char* pairAfterUpdate;
        bool oldRatesLeft;              // rate.old still there after the update
        const char* pairAfterRecovery;  // at the next start, the fault gone
    };
    const std::string rates = std::string(RATE_FILE_NAME) + ">" + OLD_RATE_FILE_NAME;
    const std::string newRates = std::string(NEW_RATE_FILE_NAME) + ">" + RATE_FILE_NAME;
    const std::string newCurrencies = std::string(NEW_CURRENCY_FILE_NAME) + ">" + CURRENCY_FILE_NAME;
    const Case cases[] = {
        {"rate.dat held open: cannot move aside", rates, "", 0, "old/old", false, "old/old"},
        {"rate.new cannot be renamed", newRates, "", 0, "old/old", false, "old/old"},
        {"currency.dat held open", newCurrencies, "", 0, "old/old", false, "old/old"},
        {"rate.old cannot be removed at the end", "", OLD_RATE_FILE_NAME, 1, "new/new", true, "new/new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedFolder folder;
        folder.files = STARTS[0].files;
        folder.failMove = c.failMove;
        folder.failRemove = c.failRemove;
        EXPECT_EQ(Update(folder), c.updated);
        EXPECT_EQ(folder.Pair(), c.pairAfterUpdate);
        EXPECT_FALSE(folder.Holds(NEW_CURRENCY_FILE_NAME));
        EXPECT_FALSE(folder.Holds(NEW_RATE_FILE_NAME));
        EXPECT_EQ(folder.Holds(OLD_RATE_FILE_NAME), c.oldRatesLeft);
        // While the fault holds, a leftover rate.old refuses the next download:
        // beside the files it writes, it would pass for a replacement under way.
        EXPECT_EQ(PrepareDataPair(folder.Ops()) != 0, !c.oldRatesLeft);
        EXPECT_EQ(folder.Pair(), c.pairAfterUpdate);

        folder.failMove.clear();
        folder.failRemove.clear();
        EXPECT_TRUE(RecoverDataPair(folder.Ops()));
        EXPECT_EQ(folder.Pair(), c.pairAfterRecovery);
        EXPECT_FALSE(folder.Holds(OLD_RATE_FILE_NAME));
    }
}

// currency.dat held open, and rate.old cannot be put back either: the update
// fails and leaves the files for the next start, which finishes the pair.
TEST(DataPair, AFailedRestoreIsAFailedUpdateAndRecoveryFinishesIt)
{
    SimulatedFolder folder;
    folder.files = STARTS[0].files;
    // Both renames refused: currency.new over the held currency.dat, and
    // rate.old back over rate.dat.
    struct Both {
        static FileResult Move(void* context, const char* from, const char* to)
        {
            SimulatedFolder& f = SimulatedFolder::Of(context);
            if (std::string(from) == OLD_RATE_FILE_NAME || std::string(from) == NEW_CURRENCY_FILE_NAME)
                return f.files.count(from) ? FileResult::FAILED : FileResult::MISSING;
            return SimulatedFolder::Move(context, from, to);
        }
    };
    DataFileOps ops = folder.Ops();
    ops.move = Both::Move;
    ASSERT_TRUE(PrepareDataPair(ops));
    folder.Write(NEW_CURRENCY_FILE_NAME, "new");
    folder.Write(NEW_RATE_FILE_NAME, "new");
    EXPECT_EQ(ReplaceDataPair(ops), 0u);
    EXPECT_EQ(folder.Pair(), "old/new") << "the mix that must never be loaded";
    EXPECT_EQ(RecoverDataPair(ops), 0u) << "unresolved: the pair must not be loaded";
    EXPECT_EQ(PrepareDataPair(ops), 0u) << "and no download may start over it";

    EXPECT_TRUE(RecoverDataPair(folder.Ops()));  // the next start, the file no longer held
    EXPECT_EQ(folder.Pair(), "new/new");
    EXPECT_FALSE(folder.Holds(OLD_RATE_FILE_NAME));
}

}  // namespace
