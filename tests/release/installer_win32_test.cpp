// The Kelvix installer under Wine, on 32-bit and on 64-bit Windows: silent
// installs for all users and for the current user, the installed Kelvix's
// first start against the rate service, silent and interactive uninstalls,
// and an install over an older version.
// The user's rates and settings must survive everything but the ticked box.
#include <gtest/gtest.h>

#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <string>
#include <vector>

#include "tests/e2e/driver_win32.h"
#include "tests/e2e/scenario_checks_win32.h"

using namespace e2e;

namespace {

const char* const UNINSTALL_KEY = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kelvix";
const char* const DATA_FILES[] = {"currency.dat", "rate.dat"};
// An earlier Kelvix's profile also holds the rate histories kept when the
// chart was opened.
const char* const PROFILE_FILES[] = {"currency.dat", "rate.dat", "history.dat"};
const char* const SETTING_NAMES[] = {"DecimalPlace", "DomesticCurrency", "LastDomesticCurrency", "LastForeignCurrency",
                                     "CurrencyPair"};
// Installing and uninstalling take a few seconds under Wine; allow many.
constexpr DWORD SETUP_MS = 60000;

// How the installer is run for one kind of installation, and where it goes.
struct Mode {
    const char* label;
    const char* scope;     // as the uninstaller is told it: AllUsers or CurrentUser
    const char* switches;  // added to /S
    HKEY entryRoot;        // of the uninstall entry
    int programsFolder;    // CSIDL of the Start-menu programs folder
    int programFilesBase;  // CSIDL under which the Kelvix folder goes...
    const char* programFilesTail;
    const char* chosenFolder;  // ...unless one is chosen with /D=
};
const Mode ALL_USERS = {"AllUsers",          "AllUsers", "",     HKEY_LOCAL_MACHINE, CSIDL_COMMON_PROGRAMS,
                        CSIDL_PROGRAM_FILES, "",         nullptr};
const Mode CURRENT_USER = {"CurrentUser",  "CurrentUser",       " /CurrentUser", HKEY_CURRENT_USER,
                           CSIDL_PROGRAMS, CSIDL_LOCAL_APPDATA, "\\Programs",    nullptr};
const Mode CHOSEN_FOLDER = {"ChosenFolder",
                            "AllUsers",
                            " /D=C:\\Tools\\Kelvix Converter",
                            HKEY_LOCAL_MACHINE,
                            CSIDL_COMMON_PROGRAMS,
                            0,
                            "",
                            "C:\\Tools\\Kelvix Converter"};

std::string Folder(int csidl)
{
    char path[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

std::string InstallFolder(const Mode& mode)
{
    if (mode.chosenFolder)
        return mode.chosenFolder;
    return Folder(mode.programFilesBase) + mode.programFilesTail + "\\Kelvix";
}

std::string Shortcut(const Mode& mode)
{
    return Folder(mode.programsFolder) + "\\Kelvix.lnk";
}

std::string EntryText(HKEY root, const char* name)
{
    RegistryValue value = ReadRegistryValue(root, UNINSTALL_KEY, name);
    if (!value.present || value.type != REG_SZ)
        return "";
    return std::string(value.bytes.c_str());
}

// The entry in this process's view of the registry, or in another (a 32-bit
// program on 64-bit Windows sees HKLM\Software through WOW6432Node).
bool EntryExists(HKEY root, REGSAM view = 0)
{
    HKEY key;
    if (RegOpenKeyExA(root, UNINSTALL_KEY, 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// A 32-bit program on 64-bit Windows, as the test runs in the WoW64 prefix.
bool UnderWow64()
{
    BOOL wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

// Runs a command line and waits for it; its exit code, or -1.
long RunAndWait(const std::string& commandLine)
{
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process.hProcess, SETUP_MS) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &code);
    else
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return static_cast<long>(code);
}

long Install(const char* setupUnixPath, const Mode& mode)
{
    return RunAndWait("\"" + WindowsPath(setupUnixPath) + "\" /S" + mode.switches);
}

// The uninstaller copies itself away and returns at once; the work is done
// when the entry and the program folder have gone.
bool UninstallSilently(const Mode& mode)
{
    std::string command = EntryText(mode.entryRoot, "UninstallString");
    if (command.empty() || RunAndWait(command + " /S") != 0)
        return false;
    return WaitUntil([&] { return !EntryExists(mode.entryRoot) && !FileExists(InstallFolder(mode)); }, SETUP_MS);
}

// The path a shortcut starts ("" when it cannot be read).
std::string ShortcutTarget(const std::string& link)
{
    std::string target;
    IShellLinkA* shellLink = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&shellLink))))
        return target;
    IPersistFile* file = nullptr;
    WCHAR wide[MAX_PATH];
    if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
        MultiByteToWideChar(CP_ACP, 0, link.c_str(), -1, wide, MAX_PATH) && SUCCEEDED(file->Load(wide, STGM_READ))) {
        char path[MAX_PATH] = {};
        if (SUCCEEDED(shellLink->GetPath(path, MAX_PATH, nullptr, 0)))
            target = path;
    }
    if (file)
        file->Release();
    shellLink->Release();
    return target;
}

// The user's data files and settings, for before/after comparisons.
struct Profile {
    std::vector<std::string> files;
    std::vector<RegistryValue> settings;
};

Profile ReadProfile()
{
    Profile profile;
    for (const char* name : DATA_FILES)
        profile.files.push_back(ReadSmallFile(DataFolder() + "\\" + name));
    for (const char* name : SETTING_NAMES)
        profile.settings.push_back(ReadSetting(name));
    return profile;
}

void ExpectSameProfile(const Profile& before, const Profile& after)
{
    for (size_t i = 0; i < before.files.size(); ++i) {
        EXPECT_FALSE(after.files[i].empty()) << DATA_FILES[i] << " is gone";
        EXPECT_TRUE(after.files[i] == before.files[i]) << DATA_FILES[i] << " changed";
    }
    for (size_t i = 0; i < before.settings.size(); ++i) {
        EXPECT_TRUE(after.settings[i].present) << SETTING_NAMES[i] << " is gone";
        EXPECT_EQ(after.settings[i].bytes, before.settings[i].bytes) << SETTING_NAMES[i] << " changed";
    }
}

// A profile as an earlier Kelvix leaves it (contents that no installer makes).
void WriteProfile()
{
    CreateDirectoryA((Folder(CSIDL_APPDATA) + "\\Morvane").c_str(), nullptr);
    CreateDirectoryA(DataFolder().c_str(), nullptr);
    for (const char* name : PROFILE_FILES) {
        HANDLE file =
            CreateFileA((DataFolder() + "\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
        std::string bytes = std::string("kept ") + name;
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
    }
    WriteSetting("DecimalPlace", REG_DWORD, std::string("\x04\0\0\0", 4));
    WriteSetting("DomesticCurrency", REG_DWORD, CodeBytes("CHF"));
    WriteSetting("LastDomesticCurrency", REG_DWORD, CodeBytes("GBP"));
    WriteSetting("LastForeignCurrency", REG_DWORD, CodeBytes("JPY"));
    WriteSetting("CurrencyPair", REG_BINARY, std::string(40, 'P'));
}

void ExpectInstalled(const Mode& mode, const char* version)
{
    const std::string folder = InstallFolder(mode);
    EXPECT_TRUE(ReadSmallFile(folder + "\\Kelvix.exe") == ReadSmallFile(WindowsPath(INSTALLER_KELVIX_EXE)))
        << "Kelvix.exe in " << folder << " is missing or not the built one";
    EXPECT_TRUE(FileExists(folder + "\\README.txt"));
    EXPECT_TRUE(FileExists(folder + "\\uninstall.exe"));
    EXPECT_EQ(lstrcmpiA(ShortcutTarget(Shortcut(mode)).c_str(), (folder + "\\Kelvix.exe").c_str()), 0)
        << Shortcut(mode) << " -> " << ShortcutTarget(Shortcut(mode));

    const std::string quoted = "\"" + folder + "\\uninstall.exe\" /" + mode.scope;
    EXPECT_EQ(EntryText(mode.entryRoot, "DisplayName"), "Kelvix");
    EXPECT_EQ(EntryText(mode.entryRoot, "DisplayVersion"), version);
    EXPECT_EQ(EntryText(mode.entryRoot, "Publisher"), "Morvane");
    EXPECT_EQ(EntryText(mode.entryRoot, "UninstallString"), quoted);
    EXPECT_EQ(EntryText(mode.entryRoot, "QuietUninstallString"), quoted + " /S");
    EXPECT_EQ(EntryText(mode.entryRoot, "InstallLocation"), folder);
    RegistryValue size = ReadRegistryValue(mode.entryRoot, UNINSTALL_KEY, "EstimatedSize");
    ASSERT_TRUE(size.present && size.type == REG_DWORD && size.bytes.size() == 4);
    DWORD kilobytes = *reinterpret_cast<const DWORD*>(size.bytes.data());
    // Kelvix.exe, the readme and the uninstaller: some tens of KiB.
    EXPECT_GE(kilobytes, ReadSmallFile(folder + "\\Kelvix.exe").size() / 1024);
    EXPECT_LE(kilobytes, 1024u);
    EXPECT_FALSE(EntryExists(mode.entryRoot == HKEY_LOCAL_MACHINE ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE))
        << "an entry in the other scope";
    // On 64-bit Windows a 32-bit program installed for everyone goes to
    // Program Files (x86), its entry to the 32-bit view (WOW6432Node).
    if (UnderWow64() && mode.entryRoot == HKEY_LOCAL_MACHINE) {
        if (!mode.chosenFolder) {
            EXPECT_NE(folder.find("\\Program Files (x86)\\"), std::string::npos) << folder;
        }
        EXPECT_FALSE(EntryExists(HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY)) << "an entry in the 64-bit view";
        EXPECT_TRUE(EntryExists(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY));
    }
}

void ExpectRemoved(const Mode& mode)
{
    EXPECT_FALSE(FileExists(InstallFolder(mode))) << InstallFolder(mode);
    EXPECT_FALSE(FileExists(Shortcut(mode))) << Shortcut(mode);
    EXPECT_FALSE(EntryExists(mode.entryRoot));
}

// The installed Kelvix's first start: offers the download, takes it from the
// rate service, shows the dollar to euro rate and exits cleanly.
void FirstStartUpdatesFromService(const Mode& mode)
{
    Kelvix kelvix;
    ASSERT_TRUE(LaunchProgram(kelvix, UnixPath(InstallFolder(mode) + "\\Kelvix.exe"), ServiceProxy()));
    AnswerBox(kelvix, NO_DATA_BOX, IDYES);
    AnswerBox(kelvix, SUCCESS_BOX, IDOK, 60000);
    ASSERT_TRUE(WaitForMainWindow(kelvix));
    Controls controls = FindControls(kelvix.window);
    EXPECT_EQ(ItemCount(controls.foreignList), 169);
    EXPECT_EQ(Text(controls.infoBox).rfind("Exchange Rate:\r\n1 USD = ", 0), 0u) << Text(controls.infoBox);
    EXPECT_NE(Text(controls.infoBox).find(" EUR\r\n"), std::string::npos) << Text(controls.infoBox);
    PostMessageA(kelvix.window, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForExit(kelvix), 0);
    Release(kelvix);
    EXPECT_EQ(CurrencyFileCodes().size(), 169u);
    EXPECT_TRUE(SettingsKeyExists());
}

// Leaves no installation behind, whatever a failed test left.
void RemoveAnyInstallation()
{
    for (const Mode* mode : {&ALL_USERS, &CURRENT_USER})
        if (EntryExists(mode->entryRoot))
            UninstallSilently(*mode);
}

class Installer : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        RemoveAnyInstallation();
        DeleteProfile();
        ASSERT_TRUE(StartService()) << "the rate service did not start";
    }
    void TearDown() override
    {
        RemoveAnyInstallation();
        DeleteProfile();
        StopService();
        CoUninitialize();
    }
};

class SilentInstall : public Installer, public ::testing::WithParamInterface<const Mode*> { };

TEST_P(SilentInstall, InstallsRunsAndUninstallsKeepingTheUsersData)
{
    const Mode& mode = *GetParam();
    ASSERT_EQ(Install(INSTALLER_SETUP, mode), 0);
    ExpectInstalled(mode, INSTALLER_VERSION);
    FirstStartUpdatesFromService(mode);

    const Profile before = ReadProfile();
    ASSERT_TRUE(UninstallSilently(mode)) << "the silent uninstall did not finish";
    ExpectRemoved(mode);
    ExpectSameProfile(before, ReadProfile());
}

INSTANTIATE_TEST_SUITE_P(Modes, SilentInstall, ::testing::Values(&ALL_USERS, &CURRENT_USER, &CHOSEN_FOLDER),
                         [](const ::testing::TestParamInfo<const Mode*>& info) { return info.param->label; });

TEST_F(Installer, OverAnOlderVersionKeepsTheUsersData)
{
    ASSERT_EQ(Install(INSTALLER_OLDER_SETUP, ALL_USERS), 0);
    EXPECT_EQ(EntryText(HKEY_LOCAL_MACHINE, "DisplayVersion"), INSTALLER_OLDER_VERSION);
    WriteProfile();
    const Profile before = ReadProfile();

    ASSERT_EQ(Install(INSTALLER_SETUP, ALL_USERS), 0);
    ExpectInstalled(ALL_USERS, INSTALLER_VERSION);
    ExpectSameProfile(before, ReadProfile());

    ASSERT_TRUE(UninstallSilently(ALL_USERS));
    ExpectRemoved(ALL_USERS);
    ExpectSameProfile(before, ReadProfile());
}

// ---- the uninstaller's own window ----

struct ClassSearch {
    const char* className;
    HWND found;
};

BOOL CALLBACK MatchUninstallWindow(HWND window, LPARAM parameter)
{
    char name[64] = {}, caption[64] = {};
    GetClassNameA(window, name, sizeof name);
    GetWindowTextA(window, caption, sizeof caption);
    if (lstrcmpA(name, "#32770") != 0 || std::string(caption).rfind("Kelvix Uninstall", 0) != 0 ||
        !IsWindowVisible(window))
        return TRUE;
    reinterpret_cast<ClassSearch*>(parameter)->found = window;
    return FALSE;
}

// The uninstaller's window (its caption goes on with the page's name).
HWND FindUninstallWindow()
{
    ClassSearch search{"#32770", nullptr};
    EnumWindows(MatchUninstallWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

BOOL CALLBACK MatchClass(HWND window, LPARAM parameter)
{
    auto* search = reinterpret_cast<ClassSearch*>(parameter);
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    if (lstrcmpiA(name, search->className) != 0 || !IsWindowVisible(window))
        return TRUE;
    search->found = window;
    return FALSE;
}

HWND FindVisibleChild(HWND parent, const char* className)
{
    ClassSearch search{className, nullptr};
    EnumChildWindows(parent, MatchClass, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The uninstaller's Next / Uninstall / Close button.
void ClickForward(HWND window)
{
    PostMessageA(GetDlgItem(window, IDOK), BM_CLICK, 0, 0);
}

TEST_F(Installer, UninstallRemovesTheUsersDataOnlyWhenTheBoxIsTicked)
{
    ASSERT_EQ(Install(INSTALLER_SETUP, CURRENT_USER), 0);
    WriteProfile();
    ASSERT_EQ(RunAndWait("\"" + InstallFolder(CURRENT_USER) + "\\uninstall.exe\""), 0);

    HWND window = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (window = FindUninstallWindow()) != nullptr; }));
    ClickForward(window);  // past the confirmation page
    HWND tree = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (tree = FindVisibleChild(window, "SysTreeView32")) != nullptr; }));
    // The second item is the data box: select it and tick it with the space bar.
    PostKey(tree, VK_DOWN);
    PostKey(tree, VK_SPACE);
    Sleep(200);
    EXPECT_TRUE(FileExists(DataFolder())) << "nothing may go before Uninstall is clicked";
    ClickForward(window);  // Uninstall
    // Close, once the work is done and the button enabled again.
    ASSERT_TRUE(WaitUntil([&] { return !EntryExists(HKEY_CURRENT_USER) && IsWindowEnabled(GetDlgItem(window, IDOK)); },
                          SETUP_MS));
    ClickForward(window);
    EXPECT_TRUE(WaitGone(window));

    ExpectRemoved(CURRENT_USER);
    EXPECT_FALSE(FileExists(DataFolder()));
    EXPECT_FALSE(FileExists(Folder(CSIDL_APPDATA) + "\\Morvane"));
    EXPECT_FALSE(SettingsKeyExists());
    HKEY maker;
    EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Morvane", 0, KEY_READ, &maker), ERROR_SUCCESS);
}

}  // namespace
