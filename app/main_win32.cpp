// Process entry and main window of Kelvix: the window class, the message loop
// and MainWindowProc, which routes every message to the handler that does the work.
#include <windows.h>

#include "ratedata/files/rate_files_win32.h"
#include "resources/resource.h"
#include "settings/settings_win32.h"
#include "ui/board/board_win32.h"
#include "ui/dpi_win32.h"
#include "ui/focus_win32.h"
#include "ui/font_win32.h"
#include "ui/handles_win32.h"
#include "ui/history/history_win32.h"
#include "ui/main/commands_win32.h"
#include "ui/main/controls_win32.h"
#include "ui/main/currency_lists_win32.h"
#include "ui/main/input_win32.h"
#include "ui/main/main_handles_win32.h"
#include "ui/main/menu_win32.h"
#include "ui/main/notifications_win32.h"
#include "ui/main/scaling_win32.h"
#include "ui/main/selection_win32.h"
#include "ui/main/update_boxes_win32.h"
#include "ui/window_class_win32.h"
#include "ui/placement_win32.h"

namespace {

// The control that had the keyboard focus when the window was last
// deactivated (a message box, the About box, another program); it gets the
// focus back when the window is active again.
HWND ReturnFocusTo = nullptr;

// The focus goes back to the control that had it, or to the domestic amount
// box the first time the window is active (once it exists).
void RestoreMainFocus()
{
    RestoreFocus(ReturnFocusTo, DomesticAmountBox);
}

// Everything is laid out for the DPI of the monitor the window opens on (the
// system's, unless Windows says otherwise per monitor).
LRESULT OnCreate(HWND window)
{
    UiDpi = WindowDpi(window);
    FitMainWindowToDpi(window, UiDpi);
    CenterWindow(window, GetDesktopWindow());
    RefreshMenu(window);
    UiFont = CreateUiFont(UiDpi);
    CreateControls(window, UiDpi);
    ApplyFontToControls(window, UiFont);
    MainWindow = window;
    StartupDataCheck(window, CURRENCY_LISTS);
    SelectCurrencyByCode(DomesticList, Settings.LastDomesticCurrency);
    SelectCurrencyByCode(ForeignList, Settings.LastForeignCurrency);
    // Activated while it was being created, before its controls existed.
    if (GetActiveWindow() == window)
        RestoreMainFocus();
    return 0;
}

LRESULT OnDestroy()
{
    RememberCurrentPair();
    SaveSettings();
    DeleteObject(UiFont);
    ReleaseRateTable();
    PostQuitMessage(0);
    return 0;
}

// At logoff or shutdown the process ends after this message without the
// window being destroyed: the choices of this session are saved here too.
LRESULT OnEndSession(WPARAM ending)
{
    if (ending) {
        RememberCurrentPair();
        SaveSettings();
    }
    return 0;
}

LRESULT OnActivate(HWND window, WPARAM wParam)
{
    KeepFocusAcrossActivation(window, wParam, &ReturnFocusTo, DomesticAmountBox);
    return 0;
}

// Moved to a monitor of another DPI (per-monitor awareness): the DPI is the
// high word of wParam, the new window rectangle in lParam.
LRESULT OnDpiChanged(HWND window, WPARAM wParam, LPARAM lParam)
{
    RescaleMainWindow(window, HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
    return 0;
}

LRESULT OnPaint(HWND window)
{
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
    return 0;
}

// Enter and Escape come from IsDialogMessageA as the ids 1 and 2 (IDOK and
// IDCANCEL) with code 0; no command or notification has them, so they do
// nothing.
LRESULT OnCommand(HWND window, WPARAM wParam, LPARAM lParam)
{
    if (lParam == 0)
        return OnMenuCommand(window, LOWORD(wParam));
    return OnControlNotification(wParam, lParam);
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: return OnCreate(window);
    case WM_DESTROY: return OnDestroy();
    case WM_PAINT: return OnPaint(window);
    case WM_COMMAND: return OnCommand(window, wParam, lParam);
    case WM_ACTIVATE: return OnActivate(window, wParam);
    case WM_SETFOCUS: RestoreMainFocus(); return 0;
    case WM_ENDSESSION: return OnEndSession(wParam);
    case WM_DPICHANGED: return OnDpiChanged(window, wParam, lParam);
    case WM_HISTORY_FETCHED: return OnHistoryFetched(lParam);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterMainClass(HINSTANCE instance)
{
    WNDCLASSEXA windowClass = KelvixWindowClass(instance, "KelvixClass", MainWindowProc);
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    windowClass.lpszMenuName = MAKEINTRESOURCEA(IDR_MAINMENU);
    RegisterClassExA(&windowClass);
}

}  // namespace

// Registers the class, opens the window (created visible, 470 x 330 at 96
// DPI) and runs the loop until WM_QUIT; returns its exit code. A window that
// cannot be created ends the run with exit code 1, and a GetMessageA error
// ends the loop too, rather than spinning on it. F5 is the update command's
// key; the controls have the keyboard of a dialog: Tab and Shift+Tab move
// between them. The rate history window and the currency board, when open,
// take their own keys (F5 there updates nothing).
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    RegisterMainClass(instance);
    const SIZE size = MainWindowSize(SystemDpi());
    HWND window = CreateWindowExA(WS_EX_CLIENTEDGE, "KelvixClass", "Kelvix",
                                  WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, CW_USEDEFAULT, CW_USEDEFAULT,
                                  size.cx, size.cy, nullptr, nullptr, instance, nullptr);
    if (!window)
        return 1;
    HACCEL keys = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(IDR_ACCELERATORS));
    MSG message = {};
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (DispatchHistoryMessage(&message) || DispatchBoardMessage(&message) ||
            TranslateAcceleratorA(window, keys, &message) || DispatchDialogMessage(window, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}

// The entry: settings first, before any window exists; never returns.
int main()
{
    LoadSettings();
    ModuleInstance = GetModuleHandleA(nullptr);
    ExitProcess(WinMain(ModuleInstance, nullptr, nullptr, SW_SHOWDEFAULT));
}
