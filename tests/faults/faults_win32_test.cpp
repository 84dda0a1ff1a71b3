// Fault sweeps of Kelvix.exe under Wine, driven from outside: a full, read-only
// or vanished data folder, a settings key that cannot be written at exit, and
// a service that resets, stays silent or answers with more than the work
// area holds. Each must end in the one failure box (or in silence for the
// settings), with the former data, the window and the exit code intact. And
// an update that succeeds with a list lacking the selected pair.
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ratedata/download/rate_update_win32.h"
#include "ratedata/download/service_address.h"
#include "ratedata/files/data_pair.h"
#include "resources/product_names.h"
#include "resources/resource.h"
#include "tests/e2e/driver_win32.h"
#include "tests/e2e/scenario_checks_win32.h"
#include "tests/support/test_support_win32.h"

using namespace e2e;

namespace {

const char* const SETTINGS_KEY = KELVIX_SETTINGS_KEY;
const char* const MAKER_KEY = KELVIX_MAKER_KEY;
// What an update leaves in the data folder only while it runs.
const char* const UPDATE_FILES[] = {NEW_CURRENCY_FILE_NAME, NEW_RATE_FILE_NAME, OLD_RATE_FILE_NAME};
// An update from the test server's canned list: as many currencies as the
// former data, other codes and rates, so an update that got through where it
// should not would show in the files.
const char* const CANNED_UPDATE = "name=canned&count=169";
// The product's own time-out for a silent server is 30 s.
constexpr DWORD SILENT_SERVER_WAIT_MS = 70000;

// Kelvix reaches the test server through the proxy this process was given.
std::string Proxy()
{
    const char* proxy = std::getenv("http_proxy");
    return proxy ? proxy : "";
}

using support::ReadFileBytes;
using support::WriteFileBytes;

void SetScenario(const std::string& query)
{
    ASSERT_EQ(support::TestServerControl("/test/scenario?" + query), "ok");
}

size_t ProductRequests()
{
    return support::TestServerLog().size();
}

std::string DataFile(const char* name)
{
    return DataFolder() + "\\" + name;
}

// Runs the Linux helper on the data folder; "ok" or why it could not.
std::string FolderHelper(const char* command, const std::string& arguments = "")
{
    const std::string folder = UnixPath(DataFolder());
    if (folder.empty() || !RunScript(FAULTS_HELPER, FAULTS_WORK, command, "\"" + folder + "\" " + arguments))
        return "helper did not run";
    std::string state = ReadFileBytes("Z:" FAULTS_WORK "/helper.state");
    while (!state.empty() && (state.back() == '\n' || state.back() == '\r'))
        state.pop_back();
    return state;
}

// The settings key with read access only, and back.
bool SetSettingsKeyAccess(const char* sddl, REGSAM open)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, SETTINGS_KEY, 0, open, &key) != ERROR_SUCCESS)
        return false;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    bool set = ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &descriptor, nullptr) &&
        RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor) == ERROR_SUCCESS;
    LocalFree(descriptor);
    RegCloseKey(key);
    return set;
}
const char* const READ_ONLY_KEY = "D:P(A;OICI;KR;;;WD)";
const char* const FULL_ACCESS_KEY = "D:(A;OICI;KA;;;WD)";

// Undoes every settings fault: the key writable again and Morvane, which a
// case may have made volatile, gone.
void ClearSettingsFaults()
{
    SetSettingsKeyAccess(FULL_ACCESS_KEY, WRITE_DAC);
    RegDeleteTreeA(HKEY_CURRENT_USER, MAKER_KEY);
}

int IndexOf(const std::vector<std::string>& codes, const char* code)
{
    auto found = std::find(codes.begin(), codes.end(), code);
    return found == codes.end() ? -1 : static_cast<int>(found - codes.begin());
}

struct DataPair {
    std::string currency, rates;
};

// The data, settings and window every case starts from: the rate service's
// 169 currencies, GBP to CHF selected and 100 pounds typed in.
class KelvixFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(Proxy().empty()) << "run through tests/support/run-with-servers";
        FolderHelper("release");
        ClearSettingsFaults();
        ASSERT_NO_FATAL_FAILURE(PrepareProfile());
    }

    void TearDown() override
    {
        Release(kelvix);
        FolderHelper("release");
        ClearSettingsFaults();
    }

    // Downloads the former data once per run; later cases get the same
    // bytes written back.
    void PrepareProfile()
    {
        static DataPair downloaded;
        DeleteProfile();
        if (downloaded.currency.empty()) {
            SetScenario("name=service");
            ASSERT_TRUE(Launch(kelvix, Proxy()));
            AnswerBox(kelvix, NO_DATA_BOX, IDYES);
            AnswerBox(kelvix, SUCCESS_BOX, IDOK);
            ASSERT_TRUE(WaitForMainWindow(kelvix));
            PostMessageA(kelvix.window, WM_CLOSE, 0, 0);
            ASSERT_EQ(WaitForExit(kelvix), 0);
            Release(kelvix);
            downloaded = ReadFormerPair();
            ASSERT_EQ(CurrencyFileCodes().size(), 169u);
        } else {
            CreateDirectoryA(DataFolder().substr(0, DataFolder().rfind('\\')).c_str(), nullptr);
            CreateDirectoryA(DataFolder().c_str(), nullptr);
            WriteFileBytes(DataFile("currency.dat"), downloaded.currency);
            WriteFileBytes(DataFile("rate.dat"), downloaded.rates);
        }
        former = downloaded;
        WriteSetting("LastDomesticCurrency", REG_DWORD, CodeBytes("GBP"));
        WriteSetting("LastForeignCurrency", REG_DWORD, CodeBytes("CHF"));
    }

    static DataPair ReadFormerPair()
    {
        return {ReadFileBytes(DataFile("currency.dat")), ReadFileBytes(DataFile("rate.dat"))};
    }

    void LaunchQuietly() { e2e::LaunchQuietly(kelvix, controls, Proxy()); }

    // Starts on the prepared profile and types 100 pounds; the window then.
    WindowState LaunchAndType()
    {
        LaunchQuietly();
        TypeInto(kelvix.window, controls.domesticBox, "100");
        EXPECT_EQ(WaitForText(controls.foreignBox, " 109.95"), " 109.95");  // 100 x 0.804699 / 0.73184, cut
        return ReadWindow(kelvix.window);
    }

    // Update Exchange Rate, confirmed: the failure box must come, alone.
    void UpdateFails(DWORD boxWithinMs = WAIT_MS)
    {
        PostMenuCommand(kelvix.window, IDM_UPDATE_RATES);
        AnswerBox(kelvix, CONFIRM_BOX, IDOK);
        AnswerBox(kelvix, FAILURE_BOX, IDOK, boxWithinMs);
        ExpectNoDialog(kelvix);
    }

    void CloseAndExpectExitCode0()
    {
        PostMessageA(kelvix.window, WM_CLOSE, 0, 0);
        EXPECT_EQ(WaitForExit(kelvix), 0) << "no clean exit (-1: still running, a box may be open)";
        Release(kelvix);
    }

    // Both files byte for byte as before, and nothing of the update left.
    void ExpectFormerFiles(const char* except = "")
    {
        const DataPair now = ReadFormerPair();
        EXPECT_TRUE(now.currency == former.currency) << "currency.dat changed: " << now.currency.size() << " bytes";
        EXPECT_TRUE(now.rates == former.rates) << "rate.dat changed: " << now.rates.size() << " bytes";
        for (const char* name : UPDATE_FILES)
            EXPECT_TRUE(name == std::string(except) || !DataFileExists(name)) << name << " left behind";
    }

    // The next start loads the former data without a box and opens on the
    // same pair.
    void ExpectNextStartOn(const WindowState& before)
    {
        LaunchQuietly();
        const WindowState now = ReadWindow(kelvix.window);
        EXPECT_EQ(now.domesticCount, before.domesticCount);
        EXPECT_EQ(now.domesticSelection, before.domesticSelection);
        EXPECT_EQ(now.foreignSelection, before.foreignSelection);
        EXPECT_EQ(now.info, before.info);
        CloseAndExpectExitCode0();
    }

    Kelvix kelvix;
    Controls controls = {};
    DataPair former;
};

// --- the data folder ---------------------------------------------------------

enum class FolderSetup { FullDisk, ReadOnly, NewRateFileIsAFolder, FileHeldOpen };

struct FolderFault {
    const char* what;
    FolderSetup setup;
    const char* argument;  // FullDisk: KiB left free on the 64 KiB filesystem; FileHeldOpen: the file
    size_t requests;       // where the update stops: 1 at currency.new, 2 at rate.new, 4 at the replacement
};

TEST_F(KelvixFaults, DataFolderThatCannotTakeTheUpdateKeepsTheFormerData)
{
    const FolderFault faults[] = {
        {"full disk, no room at all", FolderSetup::FullDisk, "0", 1},
        {"full disk, room for the currency list only", FolderSetup::FullDisk, "4", 2},
        {"read-only data folder", FolderSetup::ReadOnly, "", 1},
        {"rate.new cannot be created (a folder of that name)", FolderSetup::NewRateFileIsAFolder, "", 1},
        // Replacing a file that another program holds open fails.
        {"currency.dat held open by another program", FolderSetup::FileHeldOpen, "currency.dat", 4},
        {"rate.dat held open by another program", FolderSetup::FileHeldOpen, "rate.dat", 4},
    };
    for (const FolderFault& f : faults) {
        SCOPED_TRACE(f.what);
        if (&f != faults) {
            ASSERT_NO_FATAL_FAILURE(PrepareProfile());
        }
        std::string state = "ok";
        HANDLE held = INVALID_HANDLE_VALUE;
        switch (f.setup) {
        case FolderSetup::FullDisk: state = FolderHelper("fill", f.argument); break;
        case FolderSetup::ReadOnly: state = FolderHelper("readonly"); break;
        case FolderSetup::NewRateFileIsAFolder: CreateDirectoryA(DataFile(NEW_RATE_FILE_NAME).c_str(), nullptr); break;
        case FolderSetup::FileHeldOpen:
            held = CreateFileA(DataFile(f.argument).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                               nullptr);
            ASSERT_NE(held, INVALID_HANDLE_VALUE);
            break;
        }
        if (state != "ok") {
            std::printf("[ SKIPPED  ] %s: %s\n", f.what, state.c_str());
            continue;
        }

        const WindowState before = LaunchAndType();
        SetScenario(CANNED_UPDATE);
        UpdateFails();
        EXPECT_EQ(ReadWindow(kelvix.window), before);
        EXPECT_EQ(ProductRequests(), f.requests);
        CloseAndExpectExitCode0();
        if (held != INVALID_HANDLE_VALUE)
            CloseHandle(held);
        const bool newRateFolder = f.setup == FolderSetup::NewRateFileIsAFolder;
        ExpectFormerFiles(newRateFolder ? NEW_RATE_FILE_NAME : "");
        ExpectNextStartOn(before);
        if (newRateFolder)
            RemoveDirectoryA(DataFile(NEW_RATE_FILE_NAME).c_str());
        FolderHelper("release");
    }
}

TEST_F(KelvixFaults, DataFolderDeletedBetweenStartAndUpdate)
{
    const WindowState before = LaunchAndType();
    const int yen = IndexOf(CurrencyFileCodes(), "JPY");
    for (const char* name : {"currency.dat", "rate.dat"})
        ASSERT_TRUE(DeleteFileA(DataFile(name).c_str())) << name;
    ASSERT_TRUE(RemoveDirectoryA(DataFolder().c_str()));

    SetScenario(CANNED_UPDATE);
    UpdateFails();
    EXPECT_EQ(ReadWindow(kelvix.window), before);
    EXPECT_FALSE(DataFileExists("currency.dat"));
    // The table in memory still serves a new choice.
    Choose(kelvix.window, controls.foreignList, yen);
    const std::string info = Text(controls.infoBox);
    EXPECT_EQ(info.rfind("Exchange Rate:\r\n1 GBP = ", 0), 0u) << info;
    EXPECT_NE(info.find(" JPY\r\n"), std::string::npos) << info;
    CloseAndExpectExitCode0();

    // Nothing to load any more: the next start offers the download.
    ASSERT_TRUE(Launch(kelvix, Proxy()));
    AnswerBox(kelvix, NO_DATA_BOX, IDNO);
    ASSERT_TRUE(WaitForMainWindow(kelvix));
    CloseAndExpectExitCode0();
}

// --- a crash during an update ------------------------------------------------

// Kelvix ended at once (task manager, power loss) while the server holds its
// second quote request: currency.new and part of rate.new are on disk. The
// next start removes them and opens on the former data, without a box.
TEST_F(KelvixFaults, EndedDuringTheDownloadStartsOnTheFormerData)
{
    const WindowState before = LaunchAndType();
    SetScenario(std::string(CANNED_UPDATE) + "&fault=silent&at=2");
    PostMenuCommand(kelvix.window, IDM_UPDATE_RATES);
    AnswerBox(kelvix, CONFIRM_BOX, IDOK);
    for (DWORD waited = 0; ProductRequests() < 3 && waited < WAIT_MS; waited += 100)
        Sleep(100);
    ASSERT_EQ(ProductRequests(), 3u) << "the update did not reach the held request";
    EXPECT_TRUE(DataFileExists(NEW_CURRENCY_FILE_NAME));
    EXPECT_TRUE(DataFileExists(NEW_RATE_FILE_NAME));
    ASSERT_TRUE(TerminateProcess(kelvix.process.hProcess, 1));
    WaitForExit(kelvix);
    Release(kelvix);

    ExpectNextStartOn(before);
    ExpectFormerFiles();
}

// What a replacement stopped after each of its renames leaves behind, planted
// in the data folder: the next start finishes the replacement and opens on
// the new data, without a box and without a file of the update left.
TEST_F(KelvixFaults, ReplacementStoppedAtAnyStepIsFinishedAtTheNextStart)
{
    // The new pair: a real update from the canned list.
    LaunchQuietly();
    SetScenario(CANNED_UPDATE);
    PostMenuCommand(kelvix.window, IDM_UPDATE_RATES);
    AnswerBox(kelvix, CONFIRM_BOX, IDOK);
    AnswerBox(kelvix, SUCCESS_BOX, IDOK);
    CloseAndExpectExitCode0();
    const DataPair fresh = ReadFormerPair();
    ASSERT_NE(fresh.currency, former.currency);

    struct Planted {
        const char* what;
        std::vector<std::pair<const char*, std::string>> files;
    };
    const Planted states[] = {
        {"stopped after rate.dat went aside",
         {{CURRENCY_FILE_NAME, former.currency},
          {OLD_RATE_FILE_NAME, former.rates},
          {NEW_CURRENCY_FILE_NAME, fresh.currency},
          {NEW_RATE_FILE_NAME, fresh.rates}}},
        {"stopped with the new rates beside the old currency list",
         {{CURRENCY_FILE_NAME, former.currency},
          {OLD_RATE_FILE_NAME, former.rates},
          {NEW_CURRENCY_FILE_NAME, fresh.currency},
          {RATE_FILE_NAME, fresh.rates}}},
        {"stopped before rate.old was removed",
         {{CURRENCY_FILE_NAME, fresh.currency}, {RATE_FILE_NAME, fresh.rates}, {OLD_RATE_FILE_NAME, former.rates}}},
    };
    for (const Planted& state : states) {
        SCOPED_TRACE(state.what);
        for (const char* name :
             {CURRENCY_FILE_NAME, RATE_FILE_NAME, NEW_CURRENCY_FILE_NAME, NEW_RATE_FILE_NAME, OLD_RATE_FILE_NAME})
            DeleteFileA(DataFile(name).c_str());
        for (const auto& [name, bytes] : state.files)
            WriteFileBytes(DataFile(name), bytes);

        LaunchQuietly();
        EXPECT_EQ(ItemCount(controls.domesticList), 169);
        EXPECT_EQ(ItemText(controls.domesticList, 1), "Currency AAA");
        CloseAndExpectExitCode0();
        const DataPair now = ReadFormerPair();
        EXPECT_TRUE(now.currency == fresh.currency && now.rates == fresh.rates) << "not the new pair";
        for (const char* name : UPDATE_FILES)
            EXPECT_FALSE(DataFileExists(name)) << name << " left behind";
    }
}

// --- the wait cursor ----------------------------------------------------------

// While the download runs the window answers nothing: the wait cursor shows
// from the user's OK to the end, not only before the question. The server
// holds the first quote answer for a while; the OK is a real click, so the
// box has set the arrow just before.
TEST_F(KelvixFaults, WaitCursorShowsWhileTheDownloadRuns)
{
    LaunchQuietly();
    BringToFront(kelvix.window);
    POINT blank = {455, 5};  // right of the labels, above the lists
    ClientToScreen(kelvix.window, &blank);
    SetCursorPos(blank.x, blank.y);
    HCURSOR arrow = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (arrow = ForegroundCursor()) != nullptr; }));

    SetScenario(std::string(CANNED_UPDATE) + "&fault=delay&at=1");
    PostMenuCommand(kelvix.window, IDM_UPDATE_RATES);
    DialogView confirm;
    ASSERT_TRUE(WaitForDialog(kelvix, confirm));
    Click(GetDlgItem(confirm.window, IDOK));
    ASSERT_TRUE(WaitGone(confirm.window));
    ASSERT_TRUE(WaitUntil([] { return ProductRequests() >= 2; })) << "the download did not reach the quotes";
    HCURSOR during = ForegroundCursor();
    EXPECT_NE(during, nullptr);
    EXPECT_NE(during, arrow) << "the arrow while the download runs";
    AnswerBox(kelvix, SUCCESS_BOX, IDOK);
    CloseAndExpectExitCode0();
}

// --- the service ---------------------------------------------------------------

struct ServiceFault {
    const char* what;
    const char* scenario;  // on top of the canned update
    size_t requests;       // requests of Kelvix's the server saw
    DWORD boxWithinMs;
};

// One running Kelvix meets each fault in turn; every update ends in the
// failure box and changes nothing, and Kelvix stays up to the next.
TEST_F(KelvixFaults, ServiceFaultsEndInTheFailureBoxAndChangeNothing)
{
    const ServiceFault faults[] = {
        {"connection reset at the last quote request", "fault=reset&at=3", 4, WAIT_MS},
        {"page over 256 KiB, the options past the cut", "fault=bigfront&at=0", 1, WAIT_MS},
        {"first quote answer over 256 KiB", "fault=bigtail&at=1", 4, WAIT_MS},
        {"no quote for any currency", "fault=notavailable", 4, WAIT_MS},
        {"quote lines in another order than asked", "fault=reorder&at=2", 4, WAIT_MS},
        {"silent after accepting the page request", "fault=silent&at=0", 1, SILENT_SERVER_WAIT_MS},
    };
    const WindowState before = LaunchAndType();
    for (const ServiceFault& f : faults) {
        SCOPED_TRACE(f.what);
        SetScenario(std::string(CANNED_UPDATE) + "&" + f.scenario);
        UpdateFails(f.boxWithinMs);
        EXPECT_EQ(ReadWindow(kelvix.window), before);
        EXPECT_EQ(ProductRequests(), f.requests);
        ExpectFormerFiles();
    }
    CloseAndExpectExitCode0();
    ExpectNextStartOn(before);
}

// --- a new list without the pair ----------------------------------------------

// An update whose list lacks the selected pair (the test server's canned
// currencies): nothing is selected in the refilled lists, the information
// box is emptied and the amount boxes disabled (no rate of the former table
// survives) until the user picks a pair, which then converts the amount
// typed before.
TEST_F(KelvixFaults, UpdateWhoseListLacksThePairLeavesNoPair)
{
    WindowState state = LaunchAndType();
    SetScenario(CANNED_UPDATE);
    PostMenuCommand(kelvix.window, IDM_UPDATE_RATES);
    AnswerBox(kelvix, CONFIRM_BOX, IDOK);
    AnswerBox(kelvix, SUCCESS_BOX, IDOK);
    ExpectNoDialog(kelvix);
    const std::vector<std::string> codes = CurrencyFileCodes();
    ASSERT_EQ(codes.size(), 169u);
    ASSERT_EQ(IndexOf(codes, "GBP"), -1);
    state.domesticSelection = state.foreignSelection = -1;
    state.info = "";
    EXPECT_EQ(ReadWindow(kelvix.window), state);
    EXPECT_FALSE(IsWindowEnabled(controls.domesticBox));
    EXPECT_FALSE(IsWindowEnabled(controls.foreignBox));

    Choose(kelvix.window, controls.domesticList, IndexOf(codes, "USD"));
    EXPECT_FALSE(IsWindowEnabled(controls.domesticBox));
    Choose(kelvix.window, controls.foreignList, IndexOf(codes, "AAA"));
    EXPECT_TRUE(IsWindowEnabled(controls.domesticBox));
    EXPECT_TRUE(IsWindowEnabled(controls.foreignBox));
    EXPECT_EQ(Text(controls.domesticBox), "100");
    EXPECT_EQ(Text(controls.foreignBox), " 112.50");  // AAA's canned quote is 1.125
    CloseAndExpectExitCode0();
}

// --- the settings key --------------------------------------------------------

enum class KeySetup { ReadOnly, ParentVolatile };

struct KeyFault {
    const char* what;
    KeySetup setup;
    const char* domestic;  // the pair every start opens on
    const char* foreign;
};

// Exit must stay silent with exit code 0 when the settings cannot be saved;
// the next start opens on what the key held before (or the defaults).
TEST_F(KelvixFaults, SettingsKeyUnwritableAtExit)
{
    const KeyFault faults[] = {
        {"key readable, not writable", KeySetup::ReadOnly, "GBP", "CHF"},
        {"key missing, its parent volatile (a lasting subkey cannot be made)", KeySetup::ParentVolatile, "USD", "EUR"},
    };
    for (const KeyFault& f : faults) {
        SCOPED_TRACE(f.what);
        ClearSettingsFaults();
        ASSERT_NO_FATAL_FAILURE(PrepareProfile());
        if (f.setup == KeySetup::ReadOnly) {
            ASSERT_TRUE(SetSettingsKeyAccess(READ_ONLY_KEY, WRITE_DAC));
        } else {
            RegDeleteTreeA(HKEY_CURRENT_USER, MAKER_KEY);
            HKEY key;
            ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, MAKER_KEY, 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                                      nullptr, &key, nullptr),
                      ERROR_SUCCESS);
            RegCloseKey(key);
        }
        const RegistryValue lastForeign = ReadSetting("LastForeignCurrency");
        const std::vector<std::string> codes = CurrencyFileCodes();

        for (int start = 0; start < 2; ++start) {
            LaunchQuietly();
            EXPECT_EQ(Selection(controls.domesticList), IndexOf(codes, f.domestic)) << "start " << start;
            EXPECT_EQ(Selection(controls.foreignList), IndexOf(codes, f.foreign)) << "start " << start;
            // Another pair and other decimals, which exit would save.
            Choose(kelvix.window, controls.domesticList, IndexOf(codes, "JPY"));
            Choose(kelvix.window, controls.foreignList, IndexOf(codes, "CAD"));
            PostMenuCommand(kelvix.window, IDM_DECIMALS_4);
            PostMenuCommand(kelvix.window, IDM_SAVE_PAIR);
            ExpectNoDialog(kelvix);
            CloseAndExpectExitCode0();
            EXPECT_EQ(ReadSetting("LastForeignCurrency").bytes, lastForeign.bytes);
            EXPECT_EQ(SettingsKeyExists(), f.setup == KeySetup::ReadOnly);
        }
    }
}

}  // namespace
