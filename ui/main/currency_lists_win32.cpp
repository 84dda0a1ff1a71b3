// The two currency lists as a load of the rate table refills them (both
// emptied, with the selection that indexed them, then every currency name
// added to each), and the width of their drop-down part.
#include "ui/main/currency_lists_win32.h"

#include <climits>

#include "ui/dpi_win32.h"
#include "ui/layout.h"
#include "ui/main/board_link_win32.h"
#include "ui/main/main_handles_win32.h"
#include "ui/main/notifications_win32.h"

namespace {

// Room beside an item's text in a drop-down list, at 96 DPI: a few pixels
// each side.
constexpr int ITEM_MARGINS = 8;

void ResetLists(void*)
{
    SendMessageA(DomesticList, CB_RESETCONTENT, 0, 0);
    SendMessageA(ForeignList, CB_RESETCONTENT, 0, 0);
    OnCurrencyListsRefilled(MainConversionControls());
    HandSubjectToHistory();
    HandStateToBoard();
}

void AddName(void*, const char* name)
{
    SendMessageA(DomesticList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    SendMessageA(ForeignList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
}

}  // namespace

const CurrencyListHooks CURRENCY_LISTS{nullptr, ResetLists, AddName};

// Measured when the list opens, so it always fits the names and the font of
// the moment (a new table, a new DPI). The drop-down part is never narrower
// than the list itself, whatever is asked.
void FitDroppedWidth(HWND list)
{
    HDC dc = GetDC(list);
    if (!dc)
        return;
    HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(list, WM_GETFONT, 0, 0)));
    LONG widest = 0;
    char name[256];
    const int count = static_cast<int>(SendMessageA(list, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        const LRESULT length = SendMessageA(list, CB_GETLBTEXTLEN, i, 0);
        if (length <= 0)
            continue;
        if (length >= static_cast<LRESULT>(sizeof name)) {
            widest = LONG_MAX / 2;  // wider than any screen: the screen's width
            continue;
        }
        SendMessageA(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(name));
        SIZE extent = {};
        if (GetTextExtentPoint32A(dc, name, static_cast<int>(length), &extent) && extent.cx > widest)
            widest = extent.cx;
    }
    SelectObject(dc, previous);
    ReleaseDC(list, dc);

    // The item's margins, the list's border and its scroll bar.
    LONG width = widest + ui::ScaleForDpi(ITEM_MARGINS, UiDpi) + 2 * MetricForDpi(SM_CXEDGE, UiDpi) +
        MetricForDpi(SM_CXVSCROLL, UiDpi);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoA(MonitorFromWindow(list, MONITOR_DEFAULTTONEAREST), &monitor) &&
        width > monitor.rcMonitor.right - monitor.rcMonitor.left)
        width = monitor.rcMonitor.right - monitor.rcMonitor.left;
    SendMessageA(list, CB_SETDROPPEDWIDTH, width, 0);
}
