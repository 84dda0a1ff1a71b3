// The rate history window: owned by the main window and opened beside it,
// resizable, with the range buttons (30 and 90 days, 1, 5 and 10 years) and
// Try Again above the chart. Laid out for its monitor's DPI like the main
// window, and again on WM_DPICHANGED. F5 asks again, Ctrl+C copies the
// series shown; Escape and the close box close it; the main window stays
// usable meanwhile. Its state is one record, kept with the window; the range
// last chosen is kept with the main window while Kelvix runs.
#include <new>

#include "resources/resource.h"
#include "ui/beside_win32.h"
#include "ui/clipboard_win32.h"
#include "ui/dpi_win32.h"
#include "ui/focus_win32.h"
#include "ui/font_win32.h"
#include "ui/history/chart_texts.h"
#include "ui/history/history_chart_win32.h"
#include "ui/history/history_requests_win32.h"
#include "ui/history/history_win32.h"
#include "ui/layout.h"
#include "ui/window_class_win32.h"

namespace {

constexpr char WINDOW_CLASS[] = "KelvixHistoryClass";
constexpr char CAPTION[] = "Rate History";
constexpr DWORD WINDOW_STYLE = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
// The owner's properties: its open history window, and the range last chosen.
constexpr char WINDOW_PROPERTY[] = "KelvixHistoryWindow";
constexpr char RANGE_PROPERTY[] = "KelvixHistoryRange";

// Posted to the window after the main window's pair changed, once for any
// number of changes in one go (an update's reload empties and refills the
// lists, and the same pair comes back: nothing is asked again then).
constexpr UINT WM_HISTORY_SUBJECT = WM_APP + 2;

// The geometry at 96 DPI: the window, the smallest it may be made, and the
// row of buttons above the chart.
constexpr int32_t WINDOW_WIDTH = 560;
constexpr int32_t WINDOW_HEIGHT = 380;
constexpr int32_t SMALLEST_WIDTH = 400;
constexpr int32_t SMALLEST_HEIGHT = 260;
constexpr int32_t MARGIN = 10;
constexpr int32_t BUTTON_HEIGHT = 24;
constexpr int32_t BUTTON_GAP = 4;
constexpr int32_t BUTTON_PADDING = 8;  // each side of a button's label
constexpr int32_t ROW_GAP = 6;         // between the buttons and the chart

struct RangeButton {
    int id;
    uint32_t days;
    const char* label;
};
constexpr RangeButton RANGES[] = {
    {IDC_RANGE_30, 30, "30 Days"},     {IDC_RANGE_90, 90, "90 Days"},      {IDC_RANGE_365, 365, "1 Year"},
    {IDC_RANGE_1825, 1825, "5 Years"}, {IDC_RANGE_3650, 3650, "10 Years"},
};
static_assert(RANGES[4].days == ui::HISTORY_POINT_CAPACITY && RANGES[1].days == ui::HISTORY_DEFAULT_DAYS);
constexpr char RETRY_LABEL[] = "&Try Again";

HistoryWindowRecord& Record(HWND window)
{
    return *reinterpret_cast<HistoryWindowRecord*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

int32_t Scaled(const HistoryWindowRecord& record, int32_t value)
{
    return ui::ScaleForDpi(value, record.dpi);
}

HWND CreateChild(HWND window, const char* className, const char* text, DWORD style, int id, DWORD extendedStyle = 0,
                 void* parameter = nullptr)
{
    return CreateWindowExA(extendedStyle, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, window,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE)), parameter);
}

HWND RangeButtonOf(const HistoryWindowRecord& record)
{
    for (const RangeButton& range : RANGES)
        if (range.days == record.view.days)
            return GetDlgItem(record.window, range.id);
    return nullptr;
}

// The range last chosen while Kelvix runs; the default range before.
uint32_t KeptRange(HWND owner)
{
    const auto days = static_cast<uint32_t>(reinterpret_cast<UINT_PTR>(GetPropA(owner, RANGE_PROPERTY)));
    for (const RangeButton& range : RANGES)
        if (range.days == days)
            return days;
    return ui::HISTORY_DEFAULT_DAYS;
}

// The chart, its summary text and the Try Again button after any change of
// the view.
void ShowView(HistoryWindowRecord& record)
{
    ShowChart(record);
    const bool retry = ui::OffersRetry(record.view);
    if (!retry && GetFocus() == record.retry)
        SetFocus(RangeButtonOf(record));
    ShowWindow(record.retry, retry ? SW_SHOWNA : SW_HIDE);
}

void Request(HistoryWindowRecord& record)
{
    RequestHistory(record);
    ShowView(record);
}

// The buttons' widths for their labels in the window's font (the ranges
// alike, as wide as the widest), and the row's, which the window is never
// made narrower than.
struct ButtonWidths {
    int32_t range = 0, retry = 0;
};

ButtonWidths MeasureButtons(HistoryWindowRecord& record)
{
    ButtonWidths widths;
    HDC dc = GetDC(record.window);
    if (!dc)
        return widths;
    HGDIOBJ previous = SelectObject(dc, record.font);
    auto width = [&](const char* label) {
        SIZE size = {};
        GetTextExtentPoint32A(dc, label, lstrlenA(label), &size);
        return static_cast<int32_t>(size.cx) + 2 * Scaled(record, BUTTON_PADDING);
    };
    for (const RangeButton& range : RANGES)
        widths.range = width(range.label) > widths.range ? width(range.label) : widths.range;
    widths.retry = width(RETRY_LABEL + 1);  // without its mnemonic's "&"
    SelectObject(dc, previous);
    ReleaseDC(record.window, dc);
    const int32_t ranges = static_cast<int32_t>(sizeof RANGES / sizeof RANGES[0]);
    record.buttonsWidth = 2 * Scaled(record, MARGIN) + ranges * (widths.range + Scaled(record, BUTTON_GAP)) +
        Scaled(record, ROW_GAP) + widths.retry;
    return widths;
}

LRESULT LayOut(HistoryWindowRecord& record)
{
    RECT client;
    GetClientRect(record.window, &client);
    const int32_t margin = Scaled(record, MARGIN);
    const int32_t height = Scaled(record, BUTTON_HEIGHT);
    const int32_t gap = Scaled(record, BUTTON_GAP);
    const ButtonWidths widths = MeasureButtons(record);
    int32_t x = margin;
    for (const RangeButton& range : RANGES) {
        SetWindowPos(GetDlgItem(record.window, range.id), nullptr, x, margin, widths.range, height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        x += widths.range + gap;
    }
    SetWindowPos(record.retry, nullptr, client.right - margin - widths.retry, margin, widths.retry, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    const int32_t top = margin + height + Scaled(record, ROW_GAP);
    SetWindowPos(record.chart, nullptr, margin, top, client.right - 2 * margin, client.bottom - top - margin,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

// The record comes with WM_NCCREATE and is kept with the window.
LRESULT OnNcCreate(HWND window, WPARAM wParam, LPARAM lParam)
{
    auto* record = static_cast<HistoryWindowRecord*>(reinterpret_cast<const CREATESTRUCTA*>(lParam)->lpCreateParams);
    record->window = window;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(record));
    return DefWindowProcA(window, WM_NCCREATE, wParam, lParam);
}

// The ranges are one group of push-like radio buttons (the arrow keys move
// between them and choose), then Try Again, then the chart.
LRESULT OnCreate(HistoryWindowRecord& record)
{
    HWND window = record.window;
    record.dpi = WindowDpi(window);
    DWORD group = WS_GROUP | WS_TABSTOP;
    for (const RangeButton& range : RANGES) {
        CreateChild(window, "BUTTON", range.label, BS_AUTORADIOBUTTON | BS_PUSHLIKE | group, range.id);
        group = 0;
    }
    record.retry = CreateChild(window, "BUTTON", RETRY_LABEL, BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP, IDC_RETRY);
    CreateChild(window, HISTORY_CHART_CLASS, "", WS_GROUP | WS_TABSTOP, IDC_CHART, WS_EX_CLIENTEDGE, &record);
    record.font = CreateUiFont(record.dpi);
    ApplyFontToControls(window, record.font);
    CheckRadioButton(window, IDC_RANGE_30, IDC_RANGE_3650, GetDlgCtrlID(RangeButtonOf(record)));
    SetPropA(record.owner, WINDOW_PROPERTY, window);
    return LayOut(record);
}

// The answer of a request still out is dropped at the owner (the window is
// no longer its owner's property).
LRESULT OnDestroy(HistoryWindowRecord& record)
{
    RemovePropA(record.owner, WINDOW_PROPERTY);
    DeleteObject(record.font);
    record.font = nullptr;
    return 0;
}

LRESULT OnNcDestroy(HWND window, WPARAM wParam, LPARAM lParam)
{
    HistoryWindowRecord* record = &Record(window);
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    record->~HistoryWindowRecord();
    VirtualFree(record, 0, MEM_RELEASE);
    return DefWindowProcA(window, WM_NCDESTROY, wParam, lParam);
}

LRESULT OnDpiChanged(HistoryWindowRecord& record, WPARAM wParam, LPARAM lParam)
{
    record.dpi = HIWORD(wParam);
    HFONT font = CreateUiFont(record.dpi);
    ApplyFontToControls(record.window, font);
    DeleteObject(record.font);
    record.font = font;
    MeasureButtons(record);
    const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
    SetWindowPos(record.window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    LayOut(record);
    ShowChart(record);
    return 0;
}

// Never narrower than its row of buttons.
LRESULT OnGetMinMaxInfo(const HistoryWindowRecord& record, LPARAM lParam)
{
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    RECT frame = {};
    RECT client = {};
    GetWindowRect(record.window, &frame);
    GetClientRect(record.window, &client);
    const int32_t row = record.buttonsWidth + (frame.right - frame.left) - client.right;
    const int32_t smallest = Scaled(record, SMALLEST_WIDTH);
    info->ptMinTrackSize.x = row > smallest ? row : smallest;
    info->ptMinTrackSize.y = Scaled(record, SMALLEST_HEIGHT);
    return 0;
}

// The focus goes back where it was, or to the chosen range.
LRESULT OnActivate(HistoryWindowRecord& record, WPARAM wParam)
{
    KeepFocusAcrossActivation(record.window, wParam, &record.returnFocusTo, RangeButtonOf(record));
    return 0;
}

// A click on a range button; the range shown already asks nothing again.
void ChooseRange(HistoryWindowRecord& record, WORD id, WORD notification)
{
    for (const RangeButton& range : RANGES) {
        if (range.id != id || notification != BN_CLICKED || range.days == record.view.days)
            continue;
        record.view.days = range.days;
        SetPropA(record.owner, RANGE_PROPERTY, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(range.days)));
        if (IsHistoryPair(record.view.pair))
            Request(record);
    }
}

// Ctrl+C: the series shown, as text for a spreadsheet.
void CopySeries(const HistoryWindowRecord& record)
{
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, ui::SERIES_COPY_LIMIT);
    auto* text = memory ? static_cast<char*>(GlobalLock(memory)) : nullptr;
    const uint32_t length = text ? ui::ComposeSeriesCopy(record.view, text, ui::SERIES_COPY_LIMIT) : 0;
    if (text)
        GlobalUnlock(memory);
    if (length == 0) {
        if (memory)
            GlobalFree(memory);
        return;
    }
    HGLOBAL fitted = GlobalReAlloc(memory, length + 1, GMEM_MOVEABLE);
    PutTextOnClipboard(record.window, fitted ? fitted : memory);
}

// Escape comes from IsDialogMessageA as IDCANCEL; Enter (IDOK) does nothing.
LRESULT OnCommand(HistoryWindowRecord& record, WPARAM wParam)
{
    switch (LOWORD(wParam)) {
    case IDCANCEL: DestroyWindow(record.window); break;
    case IDC_RETRY: Request(record); break;
    case IDC_RANGE_30:
    case IDC_RANGE_90:
    case IDC_RANGE_365:
    case IDC_RANGE_1825:
    case IDC_RANGE_3650: ChooseRange(record, LOWORD(wParam), HIWORD(wParam)); break;
    }
    return 0;
}

// WM_HISTORY_SUBJECT: the window turns to the main window's pair, if it is
// another.
LRESULT OnSubject(HistoryWindowRecord& record)
{
    record.subjectCheckPosted = false;
    const HistoryPair pair = record.view.subject.pair;
    if (pair == record.view.pair)
        return 0;
    record.view.pair = pair;
    if (IsHistoryPair(pair))
        RequestHistory(record);
    else
        DropHistoryRequests(record);
    ShowView(record);
    return 0;
}

LRESULT OnAnswer(HistoryWindowRecord& record, LPARAM job)
{
    TakeHistoryAnswer(record, reinterpret_cast<HistoryJob*>(job));
    ShowView(record);
    return 0;
}

LRESULT CALLBACK HistoryWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
        return OnNcCreate(window, wParam, lParam);
    if (!GetWindowLongPtrA(window, GWLP_USERDATA))  // before WM_NCCREATE
        return DefWindowProcA(window, message, wParam, lParam);
    HistoryWindowRecord& record = Record(window);
    switch (message) {
    case WM_CREATE: return OnCreate(record);
    case WM_DESTROY: return OnDestroy(record);
    case WM_NCDESTROY: return OnNcDestroy(window, wParam, lParam);
    case WM_SIZE: return LayOut(record);
    case WM_GETMINMAXINFO: return OnGetMinMaxInfo(record, lParam);
    case WM_DPICHANGED: return OnDpiChanged(record, wParam, lParam);
    case WM_ACTIVATE: return OnActivate(record, wParam);
    case WM_COMMAND: return OnCommand(record, wParam);
    case WM_HISTORY_SUBJECT: return OnSubject(record);
    case WM_HISTORY_ANSWER: return OnAnswer(record, lParam);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterHistoryWindow(HINSTANCE instance)
{
    const WNDCLASSEXA windowClass = KelvixWindowClass(instance, WINDOW_CLASS, HistoryWindowProc);
    RegisterClassExA(&windowClass);
}

// Both classes, the first time a window opens.
void RegisterClasses(HINSTANCE instance)
{
    WNDCLASSEXA known = {};
    known.cbSize = sizeof known;
    if (GetClassInfoExA(instance, WINDOW_CLASS, &known))
        return;
    RegisterHistoryWindow(instance);
    RegisterHistoryChart(instance);
}

// Creates the window for the subject, owned by owner, beside it, with its
// record; false when it could not be made.
bool CreateHistoryWindow(HWND owner, const ui::HistorySubject& subject, const RECT& keep)
{
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(owner, GWLP_HINSTANCE));
    RegisterClasses(instance);
    void* memory = VirtualAlloc(nullptr, sizeof(HistoryWindowRecord), MEM_COMMIT, PAGE_READWRITE);
    if (!memory)
        return false;
    auto* record = new (memory) HistoryWindowRecord;
    record->owner = owner;
    record->view.subject = subject;
    record->view.pair = subject.pair;
    record->view.days = KeptRange(owner);
    record->view.points = record->points;
    const UINT dpi = WindowDpi(owner);
    const RECT at =
        PlaceBesideWindow(owner, keep, SIZE{ui::ScaleForDpi(WINDOW_WIDTH, dpi), ui::ScaleForDpi(WINDOW_HEIGHT, dpi)},
                          SIZE{ui::ScaleForDpi(SMALLEST_WIDTH, dpi), ui::ScaleForDpi(SMALLEST_HEIGHT, dpi)});
    HWND window = CreateWindowExA(0, WINDOW_CLASS, CAPTION, WINDOW_STYLE, at.left, at.top, at.right - at.left,
                                  at.bottom - at.top, owner, nullptr, instance, record);
    if (!window) {
        if (!record->window) {  // never had the record
            record->~HistoryWindowRecord();
            VirtualFree(memory, 0, MEM_RELEASE);
        }
        return false;
    }
    Request(*record);
    ShowWindow(window, SW_SHOW);
    return true;
}

// The open history window of owner, if any.
HWND HistoryWindowOf(HWND owner)
{
    return static_cast<HWND>(GetPropA(owner, WINDOW_PROPERTY));
}

// The history window a window belongs to (itself or a control of it); null
// for any other window.
HWND HistoryWindowAround(HWND window)
{
    HWND root = window ? GetAncestor(window, GA_ROOT) : nullptr;
    char name[sizeof WINDOW_CLASS + 1];
    if (!root || GetClassNameA(root, name, sizeof name) != sizeof WINDOW_CLASS - 1 || lstrcmpA(name, WINDOW_CLASS))
        return nullptr;
    return root;
}

// The window's own keys: F5 asks again, Ctrl+C copies (not repeated while
// held down). True when the message was one of them.
bool TakeKey(HistoryWindowRecord& record, const MSG& message)
{
    if (message.message != WM_KEYDOWN || (message.lParam & (1 << 30)))
        return false;
    if (message.wParam == VK_F5 && IsHistoryPair(record.view.pair)) {
        Request(record);
        return true;
    }
    if (message.wParam == 'C' && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0) {
        CopySeries(record);
        return true;
    }
    return false;
}

}  // namespace

void OpenRateHistory(HWND owner, const ui::HistorySubject& subject, const RECT& keep)
{
    if (HWND open = HistoryWindowOf(owner)) {
        if (IsIconic(open))
            ShowWindow(open, SW_RESTORE);
        SetForegroundWindow(open);
        return;
    }
    if (IsHistoryPair(subject.pair))
        CreateHistoryWindow(owner, subject, keep);
}

void HandHistorySubject(HWND owner, const ui::HistorySubject& subject)
{
    const bool available = IsHistoryPair(subject.pair);
    EnableMenuItem(GetMenu(owner), IDM_RATE_HISTORY, MF_BYCOMMAND | (available ? MF_ENABLED : MF_GRAYED));
    HWND window = HistoryWindowOf(owner);
    if (!window)
        return;
    HistoryWindowRecord& record = Record(window);
    const ui::HistorySubject before = record.view.subject;
    record.view.subject = subject;
    if (subject.amount != before.amount || subject.amountHeld != before.amountHeld ||
        subject.decimals != before.decimals)
        ShowReadout(record);  // the marked day's conversion
    if (!record.subjectCheckPosted)
        record.subjectCheckPosted = PostMessageA(window, WM_HISTORY_SUBJECT, 0, 0) != 0;
}

LRESULT OnHistoryFetched(LPARAM parameter)
{
    auto* job = reinterpret_cast<HistoryJob*>(parameter);
    HWND window = HistoryWindowAround(job->requester);
    if (window == job->requester && window == HistoryWindowOf(job->notify))
        SendMessageA(window, WM_HISTORY_ANSWER, 0, parameter);
    else
        EndHistoryJob(job);
    return 0;
}

bool DispatchHistoryMessage(MSG* message)
{
    HWND window = HistoryWindowAround(message->hwnd);
    auto* record = window ? reinterpret_cast<HistoryWindowRecord*>(GetWindowLongPtrA(window, GWLP_USERDATA)) : nullptr;
    if (!record)
        return false;
    if (TakeKey(*record, *message))
        return true;
    if (!IsDialogMessageA(window, message)) {
        TranslateMessage(message);
        DispatchMessageA(message);
    }
    return true;
}
