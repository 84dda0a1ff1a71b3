// The start-up load under Wine, in the profile's own data folder (shared with
// the end-to-end tests, hence the desktop lock): the outcome for each state
// of the folder, which the user interface turns into its boxes or none.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ratedata/files/rate_files_win32.h"
#include "tests/ratedata/files/rate_fixture.h"
#include "tests/support/test_support_win32.h"

namespace {

std::string AppData()
{
    char path[MAX_PATH] = "";
    SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

const std::string MAKER = AppData() + "\\Morvane";
const std::string FOLDER = MAKER + "\\Kelvix";
const char* const DATA_FILES[] = {"currency.dat", "rate.dat", "currency.new", "rate.new", "rate.old"};

// The data folder as no run has left it: neither its files nor itself.
void ClearDataFolder()
{
    for (const char* name : DATA_FILES)
        DeleteFileA((FOLDER + "\\" + name).c_str());
    DeleteFileA(FOLDER.c_str());  // a file in the folder's place
    RemoveDirectoryA(FOLDER.c_str());
}

void Write(const std::string& name, const std::string& bytes)
{
    ASSERT_TRUE(support::WriteFileBytes(FOLDER + "\\" + name, bytes)) << name;
}

// The lists a load refills, as names received since the last reset.
struct Lists {
    int resets = 0;
    std::vector<std::string> names;
};

const CurrencyListHooks HOOKS{
    nullptr,
    [](void* context) {
        auto* lists = static_cast<Lists*>(context);
        ++lists->resets;
        lists->names.clear();
    },
    [](void* context, const char* name) { static_cast<Lists*>(context)->names.push_back(name); }};

enum class Folder { FILE_IN_ITS_PLACE, EMPTY, WHOLE_PAIR, PAIR_CUT_SHORT, REPLACEMENT_STOPPED };

void Prepare(Folder folder)
{
    CreateDirectoryA(MAKER.c_str(), nullptr);
    if (folder == Folder::FILE_IN_ITS_PLACE) {
        ASSERT_TRUE(support::WriteFileBytes(FOLDER, ""));
        return;
    }
    ASSERT_TRUE(CreateDirectoryA(FOLDER.c_str(), nullptr));
    const std::string lines = QuoteLine("EUR", "0.86") + QuoteLine("USD", "1");
    switch (folder) {
    case Folder::WHOLE_PAIR:
        Write("currency.dat", CurrencyFileForCodes({"EUR", "USD"}));
        Write("rate.dat", lines);
        break;
    case Folder::PAIR_CUT_SHORT:
        Write("currency.dat", CurrencyFileForCodes({"EUR", "USD"}));
        Write("rate.dat", QuoteLine("EUR", "0.86"));
        break;
    case Folder::REPLACEMENT_STOPPED:
        // Stopped after both new files were moved in, before rate.old went.
        Write("currency.dat", CurrencyFileForCodes({"EUR", "USD"}));
        Write("rate.dat", lines);
        Write("rate.old", QuoteLine("JPY", "140") + QuoteLine("USD", "1"));
        break;
    default: break;
    }
}

TEST(StartupLoad, OutcomeForEachDataFolder)
{
    const struct {
        const char* what;
        Folder folder;
        StartupData outcome;
        bool ready;  // an update may write into the folder
        std::vector<std::string> names;
    } cases[] = {
        {"a file where the data folder goes", Folder::FILE_IN_ITS_PLACE, StartupData::NO_FOLDER, false, {}},
        {"an empty data folder", Folder::EMPTY, StartupData::NOT_LOADED, true, {}},
        {"rate.dat a line short", Folder::PAIR_CUT_SHORT, StartupData::NOT_LOADED, true, {"EUR name", "USD name"}},
        {"a whole pair", Folder::WHOLE_PAIR, StartupData::LOADED, true, {"EUR name", "USD name"}},
        {"a replacement stopped before rate.old was removed",
         Folder::REPLACEMENT_STOPPED,
         StartupData::LOADED,
         true,
         {"EUR name", "USD name"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearDataFolder();
        Prepare(c.folder);
        Lists lists;
        CurrencyListHooks hooks = HOOKS;
        hooks.context = &lists;

        EXPECT_EQ(LoadStartupData(hooks), c.outcome);
        EXPECT_EQ(DataDirectoryReady, c.ready);
        EXPECT_EQ(lists.names, c.names);
        if (c.outcome == StartupData::LOADED) {
            EXPECT_EQ(std::string(DataDirectory), FOLDER);
            EXPECT_EQ(RateTable.CurrencyCount, 2);
            EXPECT_EQ(RateTable.BaseIndex, 1);
            EXPECT_EQ(GetFileAttributesA((FOLDER + "\\rate.old").c_str()), INVALID_FILE_ATTRIBUTES);
        }
        ReleaseRateTable();
        RateTable = RateTableRecord{};
    }
    ClearDataFolder();
    DataDirectoryReady = false;
}

}  // namespace
