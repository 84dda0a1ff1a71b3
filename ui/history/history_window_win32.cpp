// The rate history window: owned by the main window and opened beside it,
// resizable, with the range buttons (30, 90 and 365 days) and Try Again
// above the chart. Laid out for its monitor's DPI like the main window, and
// again on WM_DPICHANGED. Escape and the close box close it; the main window
// stays usable meanwhile.
#include "resources/resource.h"
#include "ui/dpi_win32.h"
#include "ui/focus_win32.h"
#include "ui/font_win32.h"
#include "ui/handles_win32.h"
#include "ui/history/history_win32.h"
#include "ui/history/history_window_win32.h"
#include "ui/history/chart_texts.h"
#include "ui/layout.h"
#include "ui/placement.h"

HWND HistoryWindow = nullptr;
HWND HistoryChart = nullptr;
HWND RetryButton = nullptr;
HFONT HistoryFont = nullptr;
UINT HistoryDpi = USER_DEFAULT_SCREEN_DPI;
ui::HistoryView HistoryState;

namespace {

constexpr char WINDOW_CLASS[] = "KelvixHistoryClass";
constexpr char CAPTION[] = "Rate History";
constexpr DWORD WINDOW_STYLE = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

// The geometry at 96 DPI: the window, the smallest it may be made, and the
// row of buttons above the chart.
constexpr int32_t WINDOW_WIDTH = 560;
constexpr int32_t WINDOW_HEIGHT = 380;
constexpr int32_t SMALLEST_WIDTH = 380;
constexpr int32_t SMALLEST_HEIGHT = 260;
constexpr int32_t MARGIN = 10;
constexpr int32_t BUTTON_HEIGHT = 24;
constexpr int32_t BUTTON_GAP = 6;
constexpr int32_t RANGE_WIDTH = 72;
constexpr int32_t RETRY_WIDTH = 80;

struct RangeButton {
    int id;
    uint32_t days;
    const char* label;
};
constexpr RangeButton RANGES[] = {
    {IDC_RANGE_30, 30, "30 Days"},
    {IDC_RANGE_90, 90, "90 Days"},
    {IDC_RANGE_365, 365, "365 Days"},
};
static_assert(RANGES[2].days == ui::HISTORY_POINT_CAPACITY && RANGES[1].days == ui::HISTORY_DEFAULT_DAYS);

// The control that had the focus when the window was last deactivated.
HWND ReturnFocusTo = nullptr;
bool ClassesRegistered = false;

int32_t Scaled(int32_t value)
{
    return ui::ScaleForDpi(value, HistoryDpi);
}

HWND CreateChild(HWND window, const char* className, const char* text, DWORD style, int id, DWORD extendedStyle = 0)
{
    return CreateWindowExA(extendedStyle, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, window,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ModuleInstance, nullptr);
}

HWND RangeButtonOf(uint32_t days)
{
    for (const RangeButton& range : RANGES)
        if (range.days == days)
            return GetDlgItem(HistoryWindow, range.id);
    return nullptr;
}

void LayOut(HWND window)
{
    RECT client;
    GetClientRect(window, &client);
    const int32_t margin = Scaled(MARGIN);
    const int32_t height = Scaled(BUTTON_HEIGHT);
    int32_t x = margin;
    for (const RangeButton& range : RANGES) {
        SetWindowPos(GetDlgItem(window, range.id), nullptr, x, margin, Scaled(RANGE_WIDTH), height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        x += Scaled(RANGE_WIDTH) + Scaled(BUTTON_GAP);
    }
    SetWindowPos(RetryButton, nullptr, client.right - margin - Scaled(RETRY_WIDTH), margin, Scaled(RETRY_WIDTH), height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    const int32_t top = margin + height + Scaled(BUTTON_GAP);
    SetWindowPos(HistoryChart, nullptr, margin, top, client.right - 2 * margin, client.bottom - top - margin,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void SetFont(HWND window, HFONT font)
{
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

// The ranges are one group of push-like radio buttons (the arrow keys move
// between them and choose), then Try Again, then the chart, which takes no
// focus.
LRESULT OnCreate(HWND window)
{
    HistoryWindow = window;
    HistoryDpi = WindowDpi(window);
    DWORD group = WS_GROUP | WS_TABSTOP;
    for (const RangeButton& range : RANGES) {
        CreateChild(window, "BUTTON", range.label, BS_AUTORADIOBUTTON | BS_PUSHLIKE | group, range.id);
        group = 0;
    }
    RetryButton = CreateChild(window, "BUTTON", "&Try Again", BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP, IDC_RETRY);
    HistoryChart = CreateChild(window, HISTORY_CHART_CLASS, "", WS_GROUP, IDC_CHART, WS_EX_CLIENTEDGE);
    HistoryFont = CreateUiFont(HistoryDpi);
    SetFont(window, HistoryFont);
    CheckRadioButton(window, IDC_RANGE_30, IDC_RANGE_365, GetDlgCtrlID(RangeButtonOf(HistoryState.days)));
    LayOut(window);
    return 0;
}

LRESULT OnDestroy()
{
    HistoryWindow = HistoryChart = RetryButton = ReturnFocusTo = nullptr;
    HistoryPairCheckPosted = false;
    DeleteObject(HistoryFont);
    HistoryFont = nullptr;
    VirtualFree(HistoryState.points, 0, MEM_RELEASE);
    HistoryState.points = nullptr;
    HistoryState.count = 0;
    return 0;
}

LRESULT OnDpiChanged(HWND window, WPARAM wParam, LPARAM lParam)
{
    HistoryDpi = HIWORD(wParam);
    HFONT font = CreateUiFont(HistoryDpi);
    SetFont(window, font);
    DeleteObject(HistoryFont);
    HistoryFont = font;
    const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
    SetWindowPos(window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    LayOut(window);
    return 0;
}

LRESULT OnGetMinMaxInfo(LPARAM lParam)
{
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    info->ptMinTrackSize.x = Scaled(SMALLEST_WIDTH);
    info->ptMinTrackSize.y = Scaled(SMALLEST_HEIGHT);
    return 0;
}

// The focus goes back where it was, or to the chosen range.
LRESULT OnActivate(HWND window, WPARAM wParam)
{
    KeepFocusAcrossActivation(window, wParam, &ReturnFocusTo, RangeButtonOf(HistoryState.days));
    return 0;
}

// A click on a range button; the range shown already asks nothing again.
void ChooseRange(WORD id, WORD notification)
{
    for (const RangeButton& range : RANGES) {
        if (range.id != id || notification != BN_CLICKED || range.days == HistoryState.days)
            continue;
        HistoryState.days = range.days;
        if (IsHistoryPair(HistoryState.pair))
            RequestHistory();
    }
}

// Escape comes from IsDialogMessageA as IDCANCEL; Enter (IDOK) does nothing.
LRESULT OnCommand(HWND window, WPARAM wParam)
{
    switch (LOWORD(wParam)) {
    case IDCANCEL: DestroyWindow(window); break;
    case IDC_RETRY: RequestHistory(); break;
    case IDC_RANGE_30:
    case IDC_RANGE_90:
    case IDC_RANGE_365: ChooseRange(LOWORD(wParam), HIWORD(wParam)); break;
    }
    return 0;
}

LRESULT CALLBACK HistoryWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: return OnCreate(window);
    case WM_DESTROY: return OnDestroy();
    case WM_SIZE: LayOut(window); return 0;
    case WM_GETMINMAXINFO: return OnGetMinMaxInfo(lParam);
    case WM_DPICHANGED: return OnDpiChanged(window, wParam, lParam);
    case WM_ACTIVATE: return OnActivate(window, wParam);
    case WM_COMMAND: return OnCommand(window, wParam);
    case WM_HISTORY_PAIR: FollowSelectedPair(); return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterHistoryWindow(HINSTANCE instance)
{
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = HistoryWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_KELVIX));
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = WINDOW_CLASS;
    windowClass.hIconSm = windowClass.hIcon;
    RegisterClassExA(&windowClass);
}

// Beside the owner on its monitor's work area, right of it if there is
// room, else left, else as far right as it goes.
POINT PlaceBeside(HWND owner, SIZE size)
{
    RECT around = {};
    GetWindowRect(owner, &around);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoA(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor))
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &monitor.rcWork, 0);
    const RECT& area = monitor.rcWork;
    return POINT{ui::PositionBeside(around.left, around.right, size.cx, area.left, area.right),
                 ui::PositionLevel(around.top, size.cy, area.top, area.bottom)};
}

}  // namespace

bool CreateHistoryWindow(HWND owner, const HistoryPair& pair)
{
    if (!ClassesRegistered) {
        RegisterHistoryWindow(ModuleInstance);
        RegisterHistoryChart(ModuleInstance);
        ClassesRegistered = true;
    }
    // The points live as long as the window.
    HistoryState.points = static_cast<HistoryPoint*>(
        VirtualAlloc(nullptr, ui::HISTORY_POINT_CAPACITY * sizeof(HistoryPoint), MEM_COMMIT, PAGE_READWRITE));
    if (!HistoryState.points)
        return false;
    HistoryState.pair = pair;
    HistoryState.days = ui::HISTORY_DEFAULT_DAYS;
    HistoryState.loading = false;
    HistoryState.count = 0;
    const UINT dpi = WindowDpi(owner);
    const SIZE size = {ui::ScaleForDpi(WINDOW_WIDTH, dpi), ui::ScaleForDpi(WINDOW_HEIGHT, dpi)};
    const POINT at = PlaceBeside(owner, size);
    HWND window = CreateWindowExA(0, WINDOW_CLASS, CAPTION, WINDOW_STYLE, at.x, at.y, size.cx, size.cy, owner, nullptr,
                                  ModuleInstance, nullptr);
    if (!window) {
        VirtualFree(HistoryState.points, 0, MEM_RELEASE);
        HistoryState.points = nullptr;
        return false;
    }
    RequestHistory();
    ShowWindow(window, SW_SHOW);
    return true;
}

void ShowHistoryState()
{
    if (!HistoryWindow)
        return;
    char summary[ui::CHART_SUMMARY_CAPACITY];
    ui::ComposeChartSummary(HistoryState, summary);
    SetWindowTextA(HistoryChart, summary);
    const bool retry = ui::OffersRetry(HistoryState);
    if (!retry && GetFocus() == RetryButton)
        SetFocus(RangeButtonOf(HistoryState.days));
    ShowWindow(RetryButton, retry ? SW_SHOWNA : SW_HIDE);
    InvalidateRect(HistoryChart, nullptr, FALSE);
}

void OpenRateHistory(HWND owner)
{
    if (HistoryWindow) {
        if (IsIconic(HistoryWindow))
            ShowWindow(HistoryWindow, SW_RESTORE);
        SetForegroundWindow(HistoryWindow);
        return;
    }
    const HistoryPair pair = SelectedHistoryPair();
    if (IsHistoryPair(pair))
        CreateHistoryWindow(owner, pair);
}

bool DispatchHistoryMessage(MSG* message)
{
    if (!HistoryWindow || (message->hwnd != HistoryWindow && !IsChild(HistoryWindow, message->hwnd)))
        return false;
    if (!IsDialogMessageA(HistoryWindow, message)) {
        TranslateMessage(message);
        DispatchMessageA(message);
    }
    return true;
}
