// The end-to-end driver: starts Kelvix.exe and the rate service, finds and
// reads Kelvix's windows from outside, types, selects and answers boxes as a
// user would, and reads back the registry and the data folder.
#ifndef KELVIX_E2E_DRIVER_WIN32_H
#define KELVIX_E2E_DRIVER_WIN32_H

#include <windows.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace e2e {

// How long the driver waits for anything it expects to happen.
constexpr DWORD WAIT_MS = 15000;

// Polls condition every 20 ms until it holds (true) or timeoutMs pass (false).
template <typename Condition>
bool WaitUntil(Condition condition, DWORD timeoutMs = WAIT_MS)
{
    DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > timeoutMs)
            return false;
        Sleep(20);
    }
    return true;
}

// ---- the rate service (a Linux program, run through a helper script) ----
// Starts it on its loopback port (the same port every time); false when it
// did not come up.
bool StartService();
void StopService();
// "http://127.0.0.1:PORT": the proxy that routes Kelvix to the service. Valid
// whether the service is up or down (down: the connection is refused).
std::string ServiceProxy();

// Runs a Linux shell script as "script command work arguments..." and waits
// (up to 30 s) until it leaves work/<command>.done; false when it did not.
bool RunScript(const std::string& script, const std::string& work, const std::string& command,
               const std::string& arguments);
// The Unix path Wine gives a Windows path ("" when it has none), and the
// Windows path of a Unix one (through drive Z:).
std::string UnixPath(const std::string& windowsPath);
std::string WindowsPath(const std::string& unixPath);
bool FileExists(const std::string& path);
// A file's bytes ("" when it cannot be read).
std::string ReadSmallFile(const std::string& path);

// ---- the profile: HKCU\Software\Morvane\Kelvix and the data folder ----
void DeleteProfile();
std::string DataFolder();  // %APPDATA%\Morvane\Kelvix
bool DataFileExists(const char* name);
// The codes of currency.dat, in list order (empty when it is missing or short).
std::vector<std::string> CurrencyFileCodes();
// The names of currency.dat, in list order (empty when it is missing or short).
std::vector<std::string> CurrencyFileNames();

struct RegistryValue {
    bool present = false;
    DWORD type = 0;
    std::string bytes;
};
bool SettingsKeyExists();
// A value of any key (absent when the key or the value is missing).
RegistryValue ReadRegistryValue(HKEY root, const char* key, const char* name);
RegistryValue ReadSetting(const char* name);
// The names of the values under the settings key, sorted.
std::vector<std::string> SettingNames();
std::string CodeBytes(const char* code);  // "USD" -> "USD\0" (4 bytes)
void WriteSetting(const char* name, DWORD type, const std::string& bytes);

// ---- a running Kelvix ----
struct Kelvix {
    PROCESS_INFORMATION process = {};
    HWND window = nullptr;  // the main window once it is visible
};
// Starts Kelvix.exe with http_proxy set to proxy.
bool Launch(Kelvix& kelvix, const std::string& proxy);
// Starts the program at unixPath; with an empty proxy it inherits this
// process's environment unchanged.
bool LaunchProgram(Kelvix& kelvix, const std::string& unixPath, const std::string& proxy);
// Waits until the main window is visible; false on time-out.
bool WaitForMainWindow(Kelvix& kelvix);
// The main window while it may still be hidden (during its creation).
HWND FindMainWindow(const Kelvix& kelvix, bool visibleOnly);
// A visible top-level window of Kelvix's of the class (null when none).
HWND FindKelvixWindow(const Kelvix& kelvix, const char* className);
// Waits for the process to end; its exit code, or -1 on time-out.
long WaitForExit(Kelvix& kelvix);
void Release(Kelvix& kelvix);

// ---- windows and controls ----
HWND FindChild(HWND parent, const char* className, int id);
std::string Text(HWND window);
// The texts of window's children of one class, in z order.
std::vector<std::string> ChildTexts(HWND window, const char* className);

struct Controls {
    HWND domesticList, foreignList, domesticBox, foreignBox, infoBox;
};
Controls FindControls(HWND mainWindow);

struct DialogView {
    HWND window = nullptr;
    std::string caption;
    std::string text;          // the message box's static 0xFFFF
    std::vector<int> buttons;  // ids of the visible buttons, in z order
};
// The first visible "#32770" window of the process, waiting up to timeoutMs.
bool WaitForDialog(const Kelvix& kelvix, DialogView& view, DWORD timeoutMs = WAIT_MS);
bool AnyDialog(const Kelvix& kelvix);
// Posts BM_CLICK to the button and waits until the box has gone.
bool ClickAndWaitGone(const DialogView& view, int buttonId);
bool WaitGone(HWND window);

// ---- lists ----
int ItemCount(HWND list);
int Selection(HWND list);
std::string ItemText(HWND list, int index);  // via CB_GETLBTEXT (W form) across processes
// Selects index as a user's choice would (the list's CBN_SELCHANGE to the window).
void Choose(HWND mainWindow, HWND list, int index);

// ---- list views (report mode) ----
int ListViewCount(HWND list);
bool ListViewSelected(HWND list, int item);
// The texts of an item's first `columns` columns, read through memory in
// the program that owns the list ("" for a column it did not give).
std::vector<std::string> ListViewRow(const Kelvix& kelvix, HWND list, int item, int columns);
// The middle of a column's header, in screen pixels.
POINT ListViewHeaderPoint(HWND list, int column);
// Moves the pointer to point and clicks the left button.
void ClickAt(POINT point);

// ---- the clipboard ----
std::string ClipboardText();

// ---- input ----
// Focuses box with real focus changes (EN_SETFOCUS), selects its text and
// types text as posted characters.
void TypeInto(HWND mainWindow, HWND box, const char* text);
void Focus(HWND mainWindow, HWND control);
// Sends Alt+F4 as keyboard input to the foreground main window.
void PressAltF4(HWND mainWindow);
void PostMenuCommand(HWND mainWindow, int id);
// Sends a menu command that opens no box and returns once it has been handled.
bool SendMenuCommand(HWND mainWindow, int id);

// ---- real input: the system's input queue, to the foreground window ----
// Makes the main window the foreground window; Kelvix decides its focus.
void BringToFront(HWND mainWindow);
// Moves the pointer to the middle of control and clicks the left button.
void Click(HWND control);
// Presses and releases each key in turn, with modifier (VK_SHIFT...) held.
void PressKeys(std::initializer_list<WORD> keys, WORD modifier = 0);
// Types digits and points with their keys.
void TypeKeys(const char* text);
// The window with the keyboard focus in the main window's thread.
HWND FocusedControl(HWND mainWindow);
bool WaitForFocus(HWND mainWindow, HWND control);
struct EditRange {
    int start, end;
    bool operator==(const EditRange&) const = default;
};
EditRange EditSelection(HWND edit);
// The cursor that the foreground window's thread shows.
HCURSOR ForegroundCursor();
void PostKey(HWND window, UINT virtualKey);

// The display's DPI (the prefix's LogPixels).
UINT ScreenDpi();
// Sends WM_DPICHANGED to Kelvix's main window as Windows does when it moves
// to a monitor of another DPI: the new DPI and the suggested rectangle, which
// is written into Kelvix's own memory for the message to point to. False
// when it could not be sent.
bool SendDpiChanged(const Kelvix& kelvix, UINT dpi, const RECT& suggested);

// Waits until window's text equals expected; returns the last text seen.
std::string WaitForText(HWND window, const std::string& expected, DWORD timeoutMs = WAIT_MS);

// ---- the screenshot ----
// Writes the screen rectangle of window as a PNG file (a Unix path).
bool Screenshot(HWND window, const std::string& unixPath);

}  // namespace e2e

#endif
