// The end-to-end driver's operations (see driver_win32.h). Paths come from the
// build as Unix paths; Wine reaches them as Z:\... and runs Linux programs
// (the helper script) directly, without a process handle to wait on, so the
// helper leaves a ".done" file that the driver waits for.
#include "tests/e2e/driver_win32.h"

#include <commctrl.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "resources/product_names.h"
#include "resources/resource.h"
#include "tests/support/test_support_win32.h"

namespace e2e {
namespace {

// The settings key under HKEY_CURRENT_USER that ReadSetting, WriteSetting, SettingNames,
// SettingsKeyExists and DeleteProfile all work on.
const char* const SETTINGS_KEY = KELVIX_SETTINGS_KEY;

// Runs the helper script with command and arguments; waits until it is done.
bool RunHelper(const std::string& command, const std::string& arguments)
{
    // The work folder is where the helper leaves its ".done" marker and its state files, such as
    // service.state and service.port read below.
    return RunScript(E2E_HELPER, E2E_WORK, command, arguments);
}

std::string ServiceState()
{
    // Read afresh on each call; StartService only checks whether the text begins with "up ".
    return ReadSmallFile(WindowsPath(E2E_WORK "/service.state"));
}

// Passed to MatchProcessWindow through EnumWindows' LPARAM; found carries the match back and stays
// null when no window matches.
struct ProcessWindowSearch {
    DWORD processId;
    const char* className;
    bool visibleOnly;
    HWND found;
};

// Called once per top-level window: TRUE moves on to the next window, FALSE stops the enumeration
// at the first window of the wanted process and class that is also visible when visibleOnly asks
// for it.
BOOL CALLBACK MatchProcessWindow(HWND window, LPARAM parameter)
{
    auto* search = reinterpret_cast<ProcessWindowSearch*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    if (owner != search->processId || std::strcmp(className, search->className) != 0)
        return TRUE;
    if (search->visibleOnly && !IsWindowVisible(window))
        return TRUE;
    search->found = window;
    return FALSE;
}

// Returns the first matching window that EnumWindows reports, or null.
HWND FindProcessWindow(DWORD processId, const char* className, bool visibleOnly)
{
    ProcessWindowSearch search{processId, className, visibleOnly, nullptr};
    EnumWindows(MatchProcessWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

struct ChildSearch {
    const char* className;
    int id;
    HWND found;
};

// Class names are compared without regard to case. EnumChildWindows also visits the children of
// children, so the first descendant with that class and id is the one returned.
BOOL CALLBACK MatchChild(HWND window, LPARAM parameter)
{
    auto* search = reinterpret_cast<ChildSearch*>(parameter);
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    if (lstrcmpiA(className, search->className) == 0 && GetDlgCtrlID(window) == search->id) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// Collects the ids of the dialog's visible buttons, in enumeration order, into the vector passed
// as the parameter.
BOOL CALLBACK CollectVisibleButton(HWND window, LPARAM parameter)
{
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    if (lstrcmpiA(className, "Button") == 0 && IsWindowVisible(window))
        reinterpret_cast<std::vector<int>*>(parameter)->push_back(GetDlgCtrlID(window));
    return TRUE;
}

// The environment of this process with http_proxy replaced.
std::vector<char> EnvironmentWithProxy(const std::string& proxy)
{
    // Builds an ANSI environment block: each "name=value" ends in a NUL, and one more NUL ends the
    // block. The loop stops at the empty entry that ends this process's block.
    std::vector<char> block;
    char* strings = GetEnvironmentStringsA();
    for (const char* entry = strings; *entry; entry += std::strlen(entry) + 1) {
        // Compared without regard to case, so an inherited HTTP_PROXY is dropped too instead of
        // appearing next to the new entry.
        if (_strnicmp(entry, "http_proxy=", 11) == 0)
            continue;
        block.insert(block.end(), entry, entry + std::strlen(entry) + 1);
    }
    FreeEnvironmentStringsA(strings);
    // Appended even when proxy is empty, which gives "http_proxy="; LaunchProgram hands this block
    // to the child only for a non-empty proxy.
    std::string setting = "http_proxy=" + proxy;
    block.insert(block.end(), setting.begin(), setting.end());
    // The first NUL ends the setting and the second ends the block.
    block.push_back('\0');
    block.push_back('\0');
    return block;
}

// Deletes the plain files directly inside the folder; subfolders are skipped. RemoveDirectoryA
// then removes the folder only if it is empty.
void DeleteFolder(const std::string& folder)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileA((folder + "\\" + found.cFileName).c_str());
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}

}  // namespace

std::string WindowsPath(const std::string& unixPath)
{
    // Wine maps the Unix root to drive Z:, so "/tmp/run/a.png" becomes "Z:\tmp\run\a.png"; the
    // argument must be an absolute path.
    std::string path = "Z:" + unixPath;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

bool FileExists(const std::string& path)
{
    // Any attributes count, so a folder of that name also counts as existing.
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string ReadSmallFile(const std::string& path)
{
    std::string bytes;
    support::ReadWholeFile(path, bytes);
    return bytes;
}

bool RunScript(const std::string& script, const std::string& work, const std::string& command,
               const std::string& arguments)
{
    // The marker is deleted first so that a marker left by an earlier run of the same command does
    // not end the wait at once.
    std::string done = WindowsPath(work + "/" + command + ".done");
    DeleteFileA(done.c_str());
    // Script and work folder are quoted and the command is not; arguments are appended as given,
    // so callers quote their own. For "stop" with no arguments the line is /bin/bash "<script>"
    // stop "<work>" followed by a space.
    std::string line = "/bin/bash \"" + script + "\" " + command + " \"" + work + "\" " + arguments;
    // CreateProcessA may write into its command line, so it gets a writable copy that ends in a
    // NUL.
    std::vector<char> mutableLine(line.begin(), line.end());
    mutableLine.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, mutableLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    // Both handles are closed without waiting; completion is judged only by the marker file,
    // within 30 seconds.
    if (process.hProcess)
        CloseHandle(process.hProcess);
    if (process.hThread)
        CloseHandle(process.hThread);
    return WaitUntil([&] { return FileExists(done); }, 30000);
}

// Looks up Wine's wine_get_unix_file_name in kernel32 at run time and returns empty when it is
// absent or either conversion fails. The returned buffer comes from the process heap and is freed
// once it has been copied.
std::string UnixPath(const std::string& windowsPath)
{
    using ToUnix = char*(CDECL*)(const WCHAR*);
    auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    WCHAR wide[MAX_PATH];
    if (!toUnix || !MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, wide, MAX_PATH))
        return "";
    char* unixPath = toUnix(wide);
    if (!unixPath)
        return "";
    std::string path = unixPath;
    HeapFree(GetProcessHeap(), 0, unixPath);
    return path;
}

bool StartService()
{
    // Passes the service program, seed and names paths, each quoted. The helper's own result is
    // ignored; success is judged from service.state.
    RunHelper("start", "\"" E2E_SERVICE "\" \"" E2E_SEED "\" \"" E2E_NAMES "\"");
    return ServiceState().rfind("up ", 0) == 0;
}

void StopService()
{
    RunHelper("stop", "");
}

std::string ServiceProxy()
{
    std::string port = ReadSmallFile(WindowsPath(E2E_WORK "/service.port"));
    while (!port.empty() && (port.back() == '\n' || port.back() == '\r'))
        port.pop_back();
    return "http://127.0.0.1:" + port;
}

std::string DataFolder()
{
    char appData[MAX_PATH] = {};
    // The user's roaming application data folder. If the call fails, appData stays empty and the
    // returned path starts with a backslash.
    SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, 0, appData);
    return std::string(appData) + "\\" KELVIX_MAKER_NAME "\\" KELVIX_PRODUCT_NAME;
}

void DeleteProfile()
{
    // Removes both the registry settings and the data folder, so the next launch starts without a
    // profile.
    RegDeleteTreeA(HKEY_CURRENT_USER, SETTINGS_KEY);
    DeleteFolder(DataFolder());
}

bool DataFileExists(const char* name)
{
    return FileExists(DataFolder() + "\\" + name);
}

std::vector<std::string> CurrencyFileCodes()
{
    // Reads currency.dat as laid out here: a 32-bit count in host byte order, then one four-byte,
    // NUL-padded code slot per currency. strnlen caps each code at four bytes, so "EUR\0" gives
    // "EUR" and a full four-letter slot needs no NUL. The result is empty when the file is shorter
    // than its count requires.
    std::string bytes = ReadSmallFile(DataFolder() + "\\currency.dat");
    std::vector<std::string> codes;
    if (bytes.size() < 4)
        return codes;
    uint32_t count;
    std::memcpy(&count, bytes.data(), 4);
    // 4ull widens the product, so a huge count cannot overflow 32 bits and pass this check.
    if (bytes.size() < 4 + 4ull * count)
        return codes;
    for (uint32_t i = 0; i < count; ++i)
        codes.push_back(std::string(bytes.c_str() + 4 + 4 * i, strnlen(bytes.c_str() + 4 + 4 * i, 4)));
    return codes;
}

std::vector<std::string> CurrencyFileNames()
{
    std::string bytes = ReadSmallFile(DataFolder() + "\\currency.dat");
    std::vector<std::string> names;
    uint32_t count = 0;
    if (bytes.size() >= 4)
        std::memcpy(&count, bytes.data(), 4);
    if (bytes.size() < 4 + 4ull * count)
        return names;
    // The names come after the code slots as NUL-terminated strings. Reading stops after count
    // names, at the end of the data, or at a name without a closing NUL, so fewer than count names
    // may come back.
    for (std::size_t at = 4 + 4ull * count; names.size() < count && at < bytes.size();) {
        std::size_t end = bytes.find('\0', at);
        if (end == std::string::npos)
            break;
        names.push_back(bytes.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

bool SettingsKeyExists()
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, SETTINGS_KEY, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

RegistryValue ReadRegistryValue(HKEY root, const char* key, const char* name)
{
    RegistryValue value;
    HKEY opened;
    if (RegOpenKeyExA(root, key, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS)
        return value;
    DWORD size = 0;
    // The first query has no buffer and only learns the type and size; the second query fills the
    // buffer. The substr trims the data to the size the second call reports.
    if (RegQueryValueExA(opened, name, nullptr, &value.type, nullptr, &size) == ERROR_SUCCESS) {
        std::string data(size, '\0');
        if (RegQueryValueExA(opened, name, nullptr, &value.type, reinterpret_cast<BYTE*>(data.data()), &size) ==
            ERROR_SUCCESS) {
            value.present = true;
            value.bytes = data.substr(0, size);
        }
    }
    RegCloseKey(opened);
    return value;
}

RegistryValue ReadSetting(const char* name)
{
    return ReadRegistryValue(HKEY_CURRENT_USER, SETTINGS_KEY, name);
}

std::vector<std::string> SettingNames()
{
    std::vector<std::string> names;
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, SETTINGS_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return names;
    char name[256];
    DWORD length = sizeof name;
    // length is reset on every pass because RegEnumValueA overwrites it with the length of the
    // name it returned.
    for (DWORD i = 0; RegEnumValueA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
         ++i, length = sizeof name)
        names.push_back(name);
    RegCloseKey(key);
    // Sorted, so callers can compare against a fixed list such as FIVE_VALUES whatever order the
    // registry enumerates in.
    std::sort(names.begin(), names.end());
    return names;
}

// Pads or cuts the code to exactly four bytes, as a code slot or a REG_DWORD holds it: "EUR"
// becomes "EUR\0".
std::string CodeBytes(const char* code)
{
    std::string bytes(code);
    bytes.resize(4, '\0');
    return bytes;
}

void WriteSetting(const char* name, DWORD type, const std::string& bytes)
{
    HKEY key;
    // Creates the key if it is missing; if that fails, the write is skipped without any report.
    if (RegCreateKeyExA(HKEY_CURRENT_USER, SETTINGS_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
    RegCloseKey(key);
}

bool Launch(Kelvix& kelvix, const std::string& proxy)
{
    return LaunchProgram(kelvix, E2E_KELVIX_EXE, proxy);
}

bool LaunchProgram(Kelvix& kelvix, const std::string& unixPath, const std::string& proxy)
{
    // The command line is only the unquoted Windows path of the program. A null environment lets
    // the child inherit the driver's environment unchanged.
    std::string path = WindowsPath(unixPath);
    std::vector<char> commandLine(path.begin(), path.end());
    commandLine.push_back('\0');
    std::vector<char> environment = EnvironmentWithProxy(proxy);
    char* inherited = proxy.empty() ? nullptr : environment.data();
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    // kelvix is cleared before the attempt, so a failed start leaves no handles from an earlier
    // run in it.
    kelvix = Kelvix{};
    return CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, inherited, nullptr, &startup,
                          &kelvix.process) != 0;
}

HWND FindMainWindow(const Kelvix& kelvix, bool visibleOnly)
{
    // With visibleOnly false, the main window can be found before it is shown.
    return FindProcessWindow(kelvix.process.dwProcessId, "KelvixClass", visibleOnly);
}

HWND FindKelvixWindow(const Kelvix& kelvix, const char* className)
{
    return FindProcessWindow(kelvix.process.dwProcessId, className, true);
}

bool WaitForMainWindow(Kelvix& kelvix)
{
    // Stores the window it finds in kelvix.window; only a visible window ends the wait.
    return WaitUntil([&] { return (kelvix.window = FindMainWindow(kelvix, true)) != nullptr; });
}

long WaitForExit(Kelvix& kelvix)
{
    // Returns -1 while the process is still running after WAIT_MS; the handle stays open until
    // Release.
    if (WaitForSingleObject(kelvix.process.hProcess, WAIT_MS) != WAIT_OBJECT_0)
        return -1;
    DWORD code = 0;
    GetExitCodeProcess(kelvix.process.hProcess, &code);
    return static_cast<long>(code);
}

// Ends a process that is still running with exit code 99, waits for it, closes both handles and
// clears kelvix. A second call then finds no handle and only clears kelvix again.
void Release(Kelvix& kelvix)
{
    if (kelvix.process.hProcess) {
        if (WaitForSingleObject(kelvix.process.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(kelvix.process.hProcess, 99);
            WaitForSingleObject(kelvix.process.hProcess, WAIT_MS);
        }
        CloseHandle(kelvix.process.hProcess);
        CloseHandle(kelvix.process.hThread);
    }
    kelvix = Kelvix{};
}

HWND FindChild(HWND parent, const char* className, int id)
{
    ChildSearch search{className, id, nullptr};
    EnumChildWindows(parent, MatchChild, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string Text(HWND window)
{
    // Texts are cut to 4095 characters; a zero or failed WM_GETTEXT gives an empty string.
    char buffer[4096] = {};
    LRESULT length = SendMessageA(window, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer));
    return std::string(buffer, length > 0 ? static_cast<size_t>(length) : 0);
}

std::vector<std::string> ChildTexts(HWND window, const char* className)
{
    std::vector<std::string> texts;
    // Unlike FindChild, this walks only the direct children, in z-order.
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char name[64] = {};
        GetClassNameA(child, name, sizeof name);
        if (lstrcmpiA(name, className) == 0)
            texts.push_back(Text(child));
    }
    return texts;
}

Controls FindControls(HWND mainWindow)
{
    // A combo box and an edit box share each of the ids IDC_DOMESTIC and IDC_FOREIGN, and the
    // class tells them apart. The argument order follows the field order of Controls.
    return Controls{FindChild(mainWindow, "ComboBox", IDC_DOMESTIC), FindChild(mainWindow, "ComboBox", IDC_FOREIGN),
                    FindChild(mainWindow, "Edit", IDC_DOMESTIC), FindChild(mainWindow, "Edit", IDC_FOREIGN),
                    FindChild(mainWindow, "Edit", IDC_INFO)};
}

bool WaitForDialog(const Kelvix& kelvix, DialogView& view, DWORD timeoutMs)
{
    view = DialogView{};
    // "#32770" is the system dialog class, so message boxes count as well; the first visible one
    // of the process is taken.
    if (!WaitUntil(
            [&] { return (view.window = FindProcessWindow(kelvix.process.dwProcessId, "#32770", true)) != nullptr; },
            timeoutMs))
        return false;
    view.caption = Text(view.window);
    // 0xFFFF is the control id that a message box gives its text; dialogs without such a control
    // leave view.text empty.
    if (HWND message = GetDlgItem(view.window, 0xFFFF))
        view.text = Text(message);
    EnumChildWindows(view.window, CollectVisibleButton, reinterpret_cast<LPARAM>(&view.buttons));
    return true;
}

bool AnyDialog(const Kelvix& kelvix)
{
    return FindProcessWindow(kelvix.process.dwProcessId, "#32770", true) != nullptr;
}

bool WaitGone(HWND window)
{
    // A window counts as gone once it is destroyed or merely hidden.
    return WaitUntil([&] { return !IsWindow(window) || !IsWindowVisible(window); });
}

bool ClickAndWaitGone(const DialogView& view, int buttonId)
{
    HWND button = GetDlgItem(view.window, buttonId);
    if (!button)
        return false;
    // BM_CLICK is posted rather than sent, so a click handler that opens a modal box cannot block
    // the driver.
    PostMessageA(button, BM_CLICK, 0, 0);
    return WaitGone(view.window);
}

int ItemCount(HWND list)
{
    // Combo-box messages: CB_GETCOUNT and CB_GETCURSEL return -1 (CB_ERR) on failure, and also
    // when no item is selected.
    return static_cast<int>(SendMessageA(list, CB_GETCOUNT, 0, 0));
}

int Selection(HWND list)
{
    return static_cast<int>(SendMessageA(list, CB_GETCURSEL, 0, 0));
}

std::string ItemText(HWND list, int index)
{
    // Read as wide text and converted to ANSI; lengths above 1000 or failed calls give an empty
    // string.
    LRESULT length = SendMessageW(list, CB_GETLBTEXTLEN, index, 0);
    if (length <= 0 || length > 1000)
        return "";
    std::vector<wchar_t> wide(static_cast<size_t>(length) + 1);
    SendMessageW(list, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(wide.data()));
    char narrow[4096] = {};
    WideCharToMultiByte(CP_ACP, 0, wide.data(), -1, narrow, sizeof narrow, nullptr, nullptr);
    return narrow;
}

int ListViewCount(HWND list)
{
    return static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
}

bool ListViewSelected(HWND list, int item)
{
    return SendMessageA(list, LVM_GETITEMSTATE, item, LVIS_SELECTED) != 0;
}

std::vector<std::string> ListViewRow(const Kelvix& kelvix, HWND list, int item, int columns)
{
    constexpr int TEXT_CAPACITY = 512;
    std::vector<std::string> row;
    HANDLE process = kelvix.process.hProcess;
    // The list view belongs to another process, so the LVITEMA and its text buffer are allocated
    // in that process: the request at the start and the text right after it. One allocation serves
    // every column.
    auto* remote = static_cast<char*>(
        VirtualAllocEx(process, nullptr, sizeof(LVITEMA) + TEXT_CAPACITY, MEM_COMMIT, PAGE_READWRITE));
    if (!remote)
        return row;
    for (int column = 0; column < columns; ++column) {
        LVITEMA request = {};
        request.iSubItem = column;
        request.pszText = remote + sizeof(LVITEMA);
        request.cchTextMax = TEXT_CAPACITY;
        char text[TEXT_CAPACITY] = {};
        DWORD_PTR length = 0;
        // length is the number of characters the list view copied. A failed or timed-out call
        // leaves it at 0, which gives an empty cell, and so does a length that reaches
        // TEXT_CAPACITY.
        if (WriteProcessMemory(process, remote, &request, sizeof request, nullptr) &&
            SendMessageTimeoutA(list, LVM_GETITEMTEXTA, item, reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG,
                                WAIT_MS, &length) &&
            length < TEXT_CAPACITY)
            ReadProcessMemory(process, remote + sizeof(LVITEMA), text, length, nullptr);
        row.push_back(std::string(text, length < TEXT_CAPACITY ? length : 0));
    }
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    return row;
}

POINT ListViewHeaderPoint(HWND list, int column)
{
    HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
    RECT item = {};
    // Header_GetItemRect across processes needs memory there; the columns'
    // widths give the same from here.
    GetWindowRect(header, &item);
    // Adds the widths of the earlier columns to the header's screen left edge, then half of this
    // column's width. With widths 100 and 60, column 1 is clicked at left + 130.
    LONG left = item.left;
    for (int i = 0; i < column; ++i)
        left += static_cast<LONG>(SendMessageA(list, LVM_GETCOLUMNWIDTH, i, 0));
    const LONG width = static_cast<LONG>(SendMessageA(list, LVM_GETCOLUMNWIDTH, column, 0));
    return POINT{left + width / 2, (item.top + item.bottom) / 2};
}

// Every event carries the position: a pointer moved apart from its click can
// be overtaken by an older motion on a loaded display.
void ClickAt(POINT target)
{
    // Absolute SendInput coordinates run from 0 to 65535 across the primary screen. On a
    // 1024-pixel-wide screen, x 512 becomes MulDiv(512, 65535, 1023) = 32800.
    const LONG x = MulDiv(target.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    const LONG y = MulDiv(target.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    INPUT events[3] = {};
    const DWORD flags[3] = {MOUSEEVENTF_MOVE, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP};
    for (int i = 0; i < 3; ++i) {
        events[i].type = INPUT_MOUSE;
        events[i].mi.dx = x;
        events[i].mi.dy = y;
        events[i].mi.dwFlags = flags[i] | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    }
    SendInput(3, events, sizeof(INPUT));
}

std::string ClipboardText()
{
    std::string text;
    // Gives an empty string when the clipboard cannot be opened or holds no CF_TEXT; the length is
    // capped by the size of the global block.
    if (!OpenClipboard(nullptr))
        return text;
    HANDLE data = GetClipboardData(CF_TEXT);
    const char* locked = data ? static_cast<const char*>(GlobalLock(data)) : nullptr;
    if (locked) {
        text.assign(locked, strnlen(locked, GlobalSize(data)));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

void Choose(HWND mainWindow, HWND list, int index)
{
    // CB_SETCURSEL does not notify the parent, so this sends the CBN_SELCHANGE that a user's
    // choice would bring; the main window handles it before Choose returns.
    SendMessageA(list, CB_SETCURSEL, index, 0);
    SendMessageA(mainWindow, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

void Focus(HWND mainWindow, HWND control)
{
    DWORD target = GetWindowThreadProcessId(mainWindow, nullptr);
    // Attaching the two threads' input lets this thread set the foreground window and the focus
    // for a window of another process; the threads are detached again afterwards.
    AttachThreadInput(GetCurrentThreadId(), target, TRUE);
    SetForegroundWindow(mainWindow);
    SetFocus(control);
    AttachThreadInput(GetCurrentThreadId(), target, FALSE);
}

void TypeInto(HWND mainWindow, HWND box, const char* text)
{
    Focus(mainWindow, box);
    SendMessageA(box, EM_SETSEL, 0, -1);
    // The characters are posted, so they arrive after earlier queued messages and after TypeInto
    // returns; callers must wait for the text to appear.
    for (const char* c = text; *c; ++c)
        PostMessageA(box, WM_CHAR, static_cast<unsigned char>(*c), 1);
}

void PressAltF4(HWND mainWindow)
{
    Focus(mainWindow, mainWindow);
    INPUT keys[4] = {};
    // Alt down, F4 down, F4 up, Alt up, sent as one batch.
    const WORD sequence[4][2] = {{VK_MENU, 0}, {VK_F4, 0}, {VK_F4, KEYEVENTF_KEYUP}, {VK_MENU, KEYEVENTF_KEYUP}};
    for (int i = 0; i < 4; ++i) {
        keys[i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = sequence[i][0];
        keys[i].ki.dwFlags = sequence[i][1];
    }
    SendInput(4, keys, sizeof(INPUT));
}

void BringToFront(HWND mainWindow)
{
    DWORD target = GetWindowThreadProcessId(mainWindow, nullptr);
    AttachThreadInput(GetCurrentThreadId(), target, TRUE);
    SetForegroundWindow(mainWindow);
    AttachThreadInput(GetCurrentThreadId(), target, FALSE);
}

void Click(HWND control)
{
    RECT box;
    GetWindowRect(control, &box);
    ClickAt(POINT{(box.left + box.right) / 2, (box.top + box.bottom) / 2});
}

void PressKeys(std::initializer_list<WORD> keys, WORD modifier)
{
    std::vector<INPUT> events;
    auto add = [&](WORD key, DWORD flags) {
        INPUT event = {};
        event.type = INPUT_KEYBOARD;
        event.ki.wVk = key;
        event.ki.dwFlags = flags;
        events.push_back(event);
    };
    // The modifier is held across all the keys: {'A','C'} with VK_CONTROL gives Ctrl+A and then
    // Ctrl+C.
    if (modifier)
        add(modifier, 0);
    for (WORD key : keys) {
        add(key, 0);
        add(key, KEYEVENTF_KEYUP);
    }
    if (modifier)
        add(modifier, KEYEVENTF_KEYUP);
    SendInput(static_cast<UINT>(events.size()), events.data(), sizeof(INPUT));
}

void TypeKeys(const char* text)
{
    for (const char* c = text; *c; ++c) {
        // Only digits and the period are typed; every other character is skipped.
        if (*c >= '0' && *c <= '9')
            PressKeys({static_cast<WORD>(*c)});  // the digit keys' codes are their characters
        else if (*c == '.')
            PressKeys({VK_OEM_PERIOD});
    }
}

HWND FocusedControl(HWND mainWindow)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    // Asks for the focus of the GUI thread that owns mainWindow, so it also works for other
    // windows of that thread, such as the board.
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(mainWindow, nullptr), &info))
        return nullptr;
    return info.hwndFocus;
}

bool WaitForFocus(HWND mainWindow, HWND control)
{
    if (WaitUntil([&] { return FocusedControl(mainWindow) == control; }))
        return true;
    // Printed so that a failed wait shows in the test log where the focus actually was.
    std::printf("focus is on %p, not on %p\n", static_cast<void*>(FocusedControl(mainWindow)),
                static_cast<void*>(control));
    return false;
}

EditRange EditSelection(HWND edit)
{
    DWORD start = 0;
    DWORD end = 0;
    // EM_GETSEL packs the start in the low word and the end in the high word.
    const LRESULT both = SendMessageA(edit, EM_GETSEL, 0, 0);
    start = LOWORD(both);
    end = HIWORD(both);
    return {static_cast<int>(start), static_cast<int>(end)};
}

HCURSOR ForegroundCursor()
{
    CURSORINFO info = {};
    info.cbSize = sizeof info;
    // The cursor shown on screen, whichever window it is over; null when the query fails.
    return GetCursorInfo(&info) ? info.hCursor : nullptr;
}

bool SendMenuCommand(HWND mainWindow, int id)
{
    DWORD_PTR result = 0;
    // Sent with a timeout: false when the window hangs or does not answer within WAIT_MS.
    return SendMessageTimeoutA(mainWindow, WM_COMMAND, MAKEWPARAM(id, 0), 0, SMTO_ABORTIFHUNG, WAIT_MS, &result) != 0;
}

void PostMenuCommand(HWND mainWindow, int id)
{
    // Posted and returns at once, so a command that opens a modal box does not block the test.
    PostMessageA(mainWindow, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

void PostKey(HWND window, UINT virtualKey)
{
    PostMessageA(window, WM_KEYDOWN, virtualKey, 1);
    // The key-up lParam has a repeat count of 1 with the previous-state and transition bits set.
    PostMessageA(window, WM_KEYUP, virtualKey, 0xC0000001);
}

UINT ScreenDpi()
{
    HDC screen = GetDC(nullptr);
    // The screen's vertical logical DPI: 96 at 100 percent scaling and 144 at 150 percent.
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return static_cast<UINT>(dpi);
}

bool SendDpiChanged(const Kelvix& kelvix, UINT dpi, const RECT& suggested)
{
    HANDLE process = kelvix.process.hProcess;
    // WM_DPICHANGED's lParam points to a RECT, which must live in the receiving process; wParam
    // carries the same dpi in both words.
    void* remote = VirtualAllocEx(process, nullptr, sizeof suggested, MEM_COMMIT, PAGE_READWRITE);
    if (!remote)
        return false;
    DWORD_PTR result = 0;
    const bool sent = WriteProcessMemory(process, remote, &suggested, sizeof suggested, nullptr) &&
        SendMessageTimeoutA(kelvix.window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(remote),
                            SMTO_ABORTIFHUNG, WAIT_MS, &result);
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    return sent;
}

std::string WaitForText(HWND window, const std::string& expected, DWORD timeoutMs)
{
    std::string last;
    // Returns the last text seen, so that a failed wait can report it.
    WaitUntil([&] { return (last = Text(window)) == expected; }, timeoutMs);
    return last;
}

bool Screenshot(HWND window, const std::string& output)
{
    RECT frame;
    if (!GetWindowRect(window, &frame))
        return false;
    char arguments[512];
    // Passes the quoted output path, then the window's screen left, top, width and height; success
    // is judged only by whether the image file exists.
    std::snprintf(arguments, sizeof arguments, "\"%s\" %ld %ld %ld %ld", output.c_str(), frame.left, frame.top,
                  frame.right - frame.left, frame.bottom - frame.top);
    RunHelper("screenshot", arguments);
    return FileExists(WindowsPath(output));
}

}  // namespace e2e
