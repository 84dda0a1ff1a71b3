// The ui edge on a real window with the real menu resource: the ten controls
// placed and sized for the display's DPI (the test runs in prefixes of 96,
// 120, 144 and 192 DPI) and laid out again for another, the About box,
// RefreshMenu's labels and check marks, selection by code and its simulated
// notification, the menu commands that change settings and the menu, the
// rate history's menu item and window, and the currency board's window.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "conversion/conversion.h"
#include "ratedata/files/rate_table.h"
#include "resources/resource.h"
#include "settings/board_currencies.h"
#include "settings/settings.h"
#include "tests/ui/control_table.h"
#include "ui/board/board_win32.h"
#include "ui/dpi_win32.h"
#include "ui/focus_win32.h"
#include "ui/font_win32.h"
#include "ui/handles_win32.h"
#include "ui/history/history_win32.h"
#include "ui/layout.h"
#include "ui/main/about_win32.h"
#include "ui/main/commands_win32.h"
#include "ui/main/controls_win32.h"
#include "ui/main/currency_lists_win32.h"
#include "ui/main/main_handles_win32.h"
#include "ui/main/menu_win32.h"
#include "ui/main/notifications_win32.h"
#include "ui/main/scaling_win32.h"
#include "ui/main/selection_win32.h"

namespace {

// A selection notification as the window received it, with the guard's value.
struct Notification {
    WPARAM wParam;
    LPARAM lParam;
    WORD focusedAmountId;
};
std::vector<Notification> Notifications;

LRESULT CALLBACK RecordingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && lParam != 0 && HIWORD(wParam) == CBN_SELCHANGE)
        Notifications.push_back({wParam, lParam, FocusedAmountId});
    if (message == WM_HISTORY_FETCHED)
        return OnHistoryFetched(lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

// Four currencies, as a loaded table would hold them (only the codes are read here).
CurrencyCode TableCodes[] = {CurrencyCodeOf("USD"), CurrencyCodeOf("EUR"), CurrencyCodeOf("JPY"),
                             CurrencyCodeOf("GBP")};
RateRecord TableRecords[4] = {};

class UiWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ModuleInstance = GetModuleHandleA(nullptr);
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = RecordingWindowProc;
        windowClass.hInstance = ModuleInstance;
        windowClass.lpszClassName = "UiTestWindow";
        RegisterClassA(&windowClass);
        window = CreateWindowExA(0, "UiTestWindow", "ui test", WS_OVERLAPPEDWINDOW, 0, 0, 470, 330, nullptr,
                                 LoadMenuA(ModuleInstance, MAKEINTRESOURCEA(IDR_MAINMENU)), ModuleInstance, nullptr);
        ASSERT_NE(window, nullptr);
        MainWindow = window;
        dpi = WindowDpi(window);
        UiDpi = dpi;
        CreateControls(window, dpi);
        Settings = DefaultSettings();
        Notifications.clear();
        FocusedAmountId = 0;
    }
    void TearDown() override
    {
        RateTable = RateTableRecord{};
        DestroyWindow(window);
        Settings = DefaultSettings();
    }

    void LoadTable()
    {
        RateTable = RateTableRecord{TableCodes, TableRecords, 4, 0, true};
        for (HWND list : {DomesticList, ForeignList})
            for (const char* name : {"US Dollar", "Euro", "Japanese Yen", "British Pound"})
                SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    }

    std::string Label(UINT id)
    {
        char text[64] = {};
        GetMenuStringA(GetMenu(window), id, text, sizeof text, MF_BYCOMMAND);
        return text;
    }
    std::vector<std::string> Labels()
    {
        std::vector<std::string> labels;
        for (UINT id = IDM_SET_DOMESTIC; id <= IDM_PAIR_5; ++id)
            labels.push_back(Label(id));
        return labels;
    }
    std::vector<UINT> CheckedDecimalItems()
    {
        std::vector<UINT> checked;
        for (UINT id = IDM_DECIMALS_0; id <= IDM_DECIMALS_MORE; ++id)
            if (GetMenuState(GetMenu(window), id, MF_BYCOMMAND) & MF_CHECKED)
                checked.push_back(id);
        return checked;
    }

    HWND window = nullptr;
    UINT dpi = 96;
};

// Every label, the widest amount a box takes and the longest currency name
// fit on one line of their control, measured with the control's own font.
void ExpectTextsFit(HWND window)
{
    struct Measured {
        HWND control;
        std::string text;
        LONG room;  // width the text may take
    };
    std::vector<Measured> texts;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char className[32] = {};
        GetClassNameA(child, className, sizeof className);
        if (lstrcmpiA(className, "Static") != 0)
            continue;
        char text[64] = {};
        GetWindowTextA(child, text, sizeof text);
        RECT client;
        GetClientRect(child, &client);
        texts.push_back({child, text, client.right});
    }
    ASSERT_EQ(texts.size(), 5u);
    for (HWND box : {DomesticAmountBox, ForeignAmountBox}) {
        RECT format;  // the edit's formatting rectangle: its client area less margins
        SendMessageA(box, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
        texts.push_back({box, " 12345678901234.5678", format.right - format.left});  // 20 characters
    }
    for (const Measured& m : texts) {
        SCOPED_TRACE(m.text);
        HDC dc = GetDC(m.control);
        HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(m.control, WM_GETFONT, 0, 0)));
        SIZE size = {};
        ASSERT_TRUE(GetTextExtentPoint32A(dc, m.text.c_str(), static_cast<int>(m.text.size()), &size));
        SelectObject(dc, previous);
        ReleaseDC(m.control, dc);
        EXPECT_LE(size.cx, m.room);
    }
}

// At 96 DPI every rectangle is the table's own; at any other DPI each is the
// table's times DPI / 96.
TEST_F(UiWindow, ControlsAreCreatedAsTheTableSaysAtTheDisplaysDpi)
{
    tests::ExpectControlTableAt(window, dpi);
    for (HWND box : {DomesticAmountBox, ForeignAmountBox})
        EXPECT_EQ(SendMessageA(box, EM_GETLIMITTEXT, 0, 0), 20);
    std::vector<HWND> children;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    EXPECT_EQ(DomesticList, children[5]);
    EXPECT_EQ(DomesticAmountBox, children[6]);
    EXPECT_EQ(ForeignList, children[7]);
    EXPECT_EQ(ForeignAmountBox, children[8]);
    EXPECT_EQ(InfoBox, children[9]);
    // Tab follows that order and comes round again.
    HWND next = DomesticList;
    for (HWND expected : {DomesticAmountBox, ForeignList, ForeignAmountBox, InfoBox, DomesticList}) {
        next = GetNextDlgTabItem(window, next, FALSE);
        EXPECT_EQ(next, expected);
    }
}

// The font is the stock GUI font, which is made for the display's DPI; the
// texts fit their controls in it (with a wider substitute font a label wraps
// and its second line is hidden).
TEST_F(UiWindow, TextsFitTheirControlsInTheirFont)
{
    HFONT font = CreateUiFont(dpi);
    LOGFONTA made = {};
    LOGFONTA stock = {};
    GetObjectA(font, sizeof made, &made);
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof stock, &stock);
    EXPECT_EQ(made.lfHeight, stock.lfHeight);
    EXPECT_STREQ(made.lfFaceName, stock.lfFaceName);
    ApplyFontToControls(window, font);
    ExpectTextsFit(window);
    DeleteObject(font);
}

// WM_DPICHANGED (a monitor of another DPI, then back): a new font scaled
// from the stock one, every control in its place at the new DPI with its text
// fitting, and the window where Windows suggests.
TEST_F(UiWindow, ANewDpiLaysTheWindowOutAgainWithANewFont)
{
    UiFont = CreateUiFont(dpi);
    ApplyFontToControls(window, UiFont);
    LOGFONTA stock = {};
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof stock, &stock);
    for (UINT next : {dpi == 144 ? 96u : 144u, dpi}) {  // both fit the test display
        SCOPED_TRACE(next);
        const HFONT before = UiFont;
        const SIZE size = MainWindowSize(next);
        const RECT suggested = {20, 30, 20 + size.cx, 30 + size.cy};
        RescaleMainWindow(window, next, suggested);
        EXPECT_NE(UiFont, before);
        EXPECT_EQ(GetObjectType(before), 0u) << "the former font was not deleted";
        EXPECT_EQ(UiDpi, next);
        LOGFONTA made = {};
        GetObjectA(UiFont, sizeof made, &made);
        EXPECT_EQ(made.lfHeight, MulDiv(stock.lfHeight, next, SystemDpi()));
        for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(child, WM_GETFONT, 0, 0)), UiFont);
        tests::ExpectControlTableAt(window, next);
        ExpectTextsFit(window);
        RECT frame;
        GetWindowRect(window, &frame);
        EXPECT_EQ(frame.left, suggested.left);
        EXPECT_EQ(frame.top, suggested.top);
        EXPECT_EQ(frame.right - frame.left, size.cx);
        EXPECT_EQ(frame.bottom - frame.top, size.cy);
    }
    DeleteObject(UiFont);
    UiFont = nullptr;
}

// The About box is a dialog template, sized in dialog units of its font: at
// every DPI its texts fit their statics and the OK button lies inside it.
TEST_F(UiWindow, AboutBoxFitsItsTextsAtTheDisplaysDpi)
{
    HWND about = CreateDialogParamA(ModuleInstance, MAKEINTRESOURCEA(IDD_ABOUT), window, AboutDialogProc, 0);
    ASSERT_NE(about, nullptr);
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(about, WM_GETFONT, 0, 0));
    int statics = 0;
    for (HWND child = GetWindow(about, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char className[32] = {};
        char text[64] = {};
        GetClassNameA(child, className, sizeof className);
        GetWindowTextA(child, text, sizeof text);
        SCOPED_TRACE(text);
        RECT client;
        GetClientRect(child, &client);
        HDC dc = GetDC(child);
        HGDIOBJ previous = SelectObject(dc, font);
        SIZE size = {};
        GetTextExtentPoint32A(dc, text, lstrlenA(text), &size);
        SelectObject(dc, previous);
        ReleaseDC(child, dc);
        EXPECT_LE(size.cx, client.right);
        EXPECT_LE(size.cy, client.bottom + 2);  // the 8-unit lines hold one line of text
        statics += lstrcmpiA(className, "Static") == 0;
    }
    EXPECT_EQ(statics, 4);
    RECT dialog;
    RECT button = tests::PlaceInParent(GetDlgItem(about, IDOK));
    GetClientRect(about, &dialog);
    EXPECT_GE(button.left, 0);
    EXPECT_LE(button.right, dialog.right);
    EXPECT_LE(button.bottom, dialog.bottom);
    DestroyWindow(about);
}

// The drop-down part of a list is as wide as its longest name with the
// list's scroll bar, never narrower than the list and never wider than the
// screen.
TEST_F(UiWindow, DroppedListIsAsWideAsItsLongestName)
{
    HFONT font = CreateUiFont(dpi);
    ApplyFontToControls(window, font);
    const std::string longest = "Bolivian Mvdol (Funds code) of the Plurinational State";
    const std::string tooLong(300, 'W');
    struct Case {
        std::vector<std::string> names;
        const char* what;
    };
    const Case cases[] = {
        {{"Euro", "Yen"}, "short names"},
        {{"Euro", longest, "Yen"}, "one long name"},
        {{"Euro", tooLong}, "a name wider than the screen"},
    };
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoA(MonitorFromWindow(DomesticList, MONITOR_DEFAULTTONEAREST), &monitor);
    const LONG screen = monitor.rcMonitor.right - monitor.rcMonitor.left;
    const LONG listWidth = ui::ScaleForDpi(200, dpi);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SendMessageA(DomesticList, CB_RESETCONTENT, 0, 0);
        LONG widest = 0;
        HDC dc = GetDC(DomesticList);
        HGDIOBJ previous = SelectObject(dc, font);
        for (const std::string& name : c.names) {
            SendMessageA(DomesticList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
            SIZE size = {};
            GetTextExtentPoint32A(dc, name.c_str(), static_cast<int>(name.size()), &size);
            widest = std::max(widest, size.cx);
        }
        SelectObject(dc, previous);
        ReleaseDC(DomesticList, dc);

        FitDroppedWidth(DomesticList);
        const LONG dropped = static_cast<LONG>(SendMessageA(DomesticList, CB_GETDROPPEDWIDTH, 0, 0));
        EXPECT_GE(dropped, listWidth);
        EXPECT_LE(dropped, screen);
        EXPECT_GE(dropped, std::min(screen, widest + GetSystemMetrics(SM_CXVSCROLL)));
        if (widest > screen) {
            EXPECT_EQ(dropped, screen);
        }
    }
    DeleteObject(font);
}

TEST_F(UiWindow, RefreshMenuLabelsPairsAndChecksTheDecimalItem)
{
    struct Case {
        const char* what;
        CurrencyCode domestic;
        uint32_t decimalPlace;
        std::vector<std::string> labels;
        UINT checked;
    };
    const Case cases[] = {
        {"defaults",
         CurrencyCodeOf("USD"),
         2,
         {"Set Domestic Currency (USD)", "USD-EUR", "USD-GBP", "USD-JPY", "USD-AUD", "USD-CAD"},
         66},
        {"after saving EUR and EUR-JPY",
         CurrencyCodeOf("EUR"),
         0,
         {"Set Domestic Currency (EUR)", "EUR-JPY", "USD-EUR", "USD-GBP", "USD-JPY", "USD-AUD"},
         64},
        {"> 4", CurrencyCodeOf("EUR"), 16, {}, 69},
        {"any value above 4", CurrencyCodeOf("EUR"), 7, {}, 69},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.domestic != Settings.DomesticCurrency)
            PushFrontRecentPair(Settings, CurrencyCodeOf("EUR"), CurrencyCodeOf("JPY"));
        Settings.DomesticCurrency = c.domestic;
        Settings.DecimalPlace = c.decimalPlace;
        RefreshMenu(window);
        if (!c.labels.empty()) {
            EXPECT_EQ(Labels(), c.labels);
        }
        EXPECT_EQ(CheckedDecimalItems(), std::vector<UINT>{c.checked});
    }
}

TEST_F(UiWindow, SelectCurrencyByCodeSelectsAndNotifiesLikeAUser)
{
    LoadTable();
    SelectCurrencyByCode(ForeignList, CurrencyCodeOf("JPY"));
    SelectCurrencyByCode(DomesticList, CurrencyCodeOf("GBP"));
    EXPECT_EQ(SendMessageA(ForeignList, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendMessageA(DomesticList, CB_GETCURSEL, 0, 0), 3);
    ASSERT_EQ(Notifications.size(), 2u);
    EXPECT_EQ(Notifications[0].wParam, MAKEWPARAM(2, CBN_SELCHANGE));
    EXPECT_EQ(Notifications[0].lParam, reinterpret_cast<LPARAM>(ForeignList));
    EXPECT_EQ(Notifications[1].wParam, MAKEWPARAM(1, CBN_SELCHANGE));
    EXPECT_EQ(Notifications[1].lParam, reinterpret_cast<LPARAM>(DomesticList));

    // A code the table does not hold, and any code without a complete table,
    // select nothing and notify nobody.
    Notifications.clear();
    SelectCurrencyByCode(ForeignList, CurrencyCodeOf("CHF"));
    RateTable.usable = false;
    SelectCurrencyByCode(ForeignList, CurrencyCodeOf("USD"));
    EXPECT_EQ(SendMessageA(ForeignList, CB_GETCURSEL, 0, 0), 2);
    EXPECT_TRUE(Notifications.empty());
}

TEST_F(UiWindow, PairCommandSelectsForeignThenDomesticInsideTheGuard)
{
    LoadTable();
    FocusedAmountId = 1;
    OnMenuCommand(window, IDM_PAIR_3);  // USD-JPY
    ASSERT_EQ(Notifications.size(), 2u);
    EXPECT_EQ(Notifications[0].lParam, reinterpret_cast<LPARAM>(ForeignList));
    EXPECT_EQ(Notifications[1].lParam, reinterpret_cast<LPARAM>(DomesticList));
    EXPECT_EQ(Notifications[0].focusedAmountId, 0);
    EXPECT_EQ(Notifications[1].focusedAmountId, 0);
    EXPECT_EQ(FocusedAmountId, 1);
    EXPECT_EQ(SendMessageA(DomesticList, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(SendMessageA(ForeignList, CB_GETCURSEL, 0, 0), 2);

    Notifications.clear();
    Settings.DomesticCurrency = CurrencyCodeOf("EUR");
    OnMenuCommand(window, IDM_SET_DOMESTIC);
    ASSERT_EQ(Notifications.size(), 1u);
    EXPECT_EQ(Notifications[0].focusedAmountId, 0);
    EXPECT_EQ(SendMessageA(DomesticList, CB_GETCURSEL, 0, 0), 1);
}

TEST_F(UiWindow, SaveCommandsNeedBothSelectionsAndRelabelTheMenu)
{
    LoadTable();
    RefreshMenu(window);
    // Only the domestic side selected: the pair is not saved, the domestic is.
    SendMessageA(DomesticList, CB_SETCURSEL, 1, 0);  // EUR
    OnMenuCommand(window, IDM_SAVE_PAIR);
    RememberCurrentPair();
    EXPECT_EQ(Labels()[1], "USD-EUR");
    EXPECT_EQ(Settings.LastDomesticCurrency, CurrencyCodeOf("USD"));
    OnMenuCommand(window, IDM_SAVE_DOMESTIC);
    EXPECT_EQ(Settings.DomesticCurrency, CurrencyCodeOf("EUR"));
    EXPECT_EQ(Label(IDM_SET_DOMESTIC), "Set Domestic Currency (EUR)");

    SendMessageA(ForeignList, CB_SETCURSEL, 2, 0);  // JPY
    OnMenuCommand(window, IDM_SAVE_PAIR);
    OnMenuCommand(window, IDM_SAVE_PAIR);  // twice: kept twice
    EXPECT_EQ(Labels(),
              (std::vector<std::string>{"Set Domestic Currency (EUR)", "EUR-JPY", "EUR-JPY", "USD-EUR", "USD-GBP",
                                        "USD-JPY"}));
    RememberCurrentPair();
    EXPECT_EQ(Settings.LastDomesticCurrency, CurrencyCodeOf("EUR"));
    EXPECT_EQ(Settings.LastForeignCurrency, CurrencyCodeOf("JPY"));
}

TEST_F(UiWindow, DecimalCommandsStoreTheValueAndMoveTheCheckMark)
{
    RefreshMenu(window);
    const struct {
        UINT id;
        uint32_t stored;
    } cases[] = {{IDM_DECIMALS_MORE, 16}, {IDM_DECIMALS_0, 0}, {IDM_DECIMALS_4, 4}, {IDM_DECIMALS_1, 1}};
    for (const auto& c : cases) {
        OnMenuCommand(window, static_cast<WORD>(c.id));
        EXPECT_EQ(Settings.DecimalPlace, c.stored);
        EXPECT_EQ(CheckedDecimalItems(), std::vector<UINT>{c.id});
    }
}

// Quotes for the four currencies (JPY has none) and the selection made as a
// user's choice is: the list's selection, then its notification.
const double QUOTES[4] = {1.0, 0.8123, 0.0, 0.73184};
const char QUOTE_DATE[] = "6/25/2025";
const char QUOTE_TIME[] = "9:00pm";

void LoadQuotes()
{
    for (int i = 0; i < 4; ++i)
        TableRecords[i] = RateRecord{&QUOTES[i], QUOTE_DATE, sizeof QUOTE_DATE, QUOTE_TIME, sizeof QUOTE_TIME};
    ConversionState = ConversionStateRecord{};
}

std::string Show(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) + "," +
        std::to_string(r.bottom);
}

void Choose(HWND list, int index)
{
    SendMessageA(list, CB_SETCURSEL, index, 0);
    OnControlNotification(MAKEWPARAM(list == ForeignList ? IDC_FOREIGN : IDC_DOMESTIC, CBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(list));
}

// Rate History... is enabled only while the selected pair has a rate and two
// currencies, whatever selected it; lists emptied for a new table disable it.
TEST_F(UiWindow, RateHistoryItemFollowsThePairsRate)
{
    LoadTable();
    LoadQuotes();
    auto enabled = [&] { return (GetMenuState(GetMenu(window), IDM_RATE_HISTORY, MF_BYCOMMAND) & MF_GRAYED) == 0; };
    EXPECT_FALSE(enabled()) << "enabled before any pair";
    const struct {
        const char* what;
        HWND list;
        int index;
        bool enabled;
    } steps[] = {
        {"the domestic side alone", DomesticList, 1, false},
        {"euro to pound", ForeignList, 3, true},
        {"euro to yen, which has no quote", ForeignList, 2, false},
        {"dollar to yen", DomesticList, 0, false},
        {"dollar to pound", ForeignList, 3, true},
        {"pound to pound", DomesticList, 3, false},
        {"euro to pound again", DomesticList, 1, true},
    };
    for (const auto& step : steps) {
        Choose(step.list, step.index);
        EXPECT_EQ(enabled(), step.enabled) << step.what;
    }
    CURRENCY_LISTS.resetLists(nullptr);
    EXPECT_FALSE(enabled()) << "enabled with the lists emptied";
    OnMenuCommand(window, IDM_RATE_HISTORY);
    EXPECT_EQ(FindWindowA("KelvixHistoryClass", nullptr), nullptr) << "opened without a pair";
}

// The history window opens owned by the main window, its buttons and chart
// placed for the display's DPI and again for another on WM_DPICHANGED; it
// says it is loading until the answer comes, and WM_CLOSE closes it.
TEST_F(UiWindow, HistoryWindowIsLaidOutForItsDpi)
{
    LoadTable();
    LoadQuotes();
    UiFont = CreateUiFont(dpi);
    Choose(DomesticList, 1);
    Choose(ForeignList, 3);
    OnMenuCommand(window, IDM_RATE_HISTORY);
    HWND history = FindWindowA("KelvixHistoryClass", nullptr);
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(GetWindow(history, GW_OWNER), window);
    HWND chart = GetDlgItem(history, IDC_CHART);
    char text[256] = {};
    GetWindowTextA(chart, text, sizeof text);
    EXPECT_STREQ(text, "EUR/GBP: GBP per EUR, last 90 days\r\nLoading the rate history...");

    for (UINT at : {dpi, dpi == 144 ? 96u : 144u}) {
        SCOPED_TRACE(at);
        if (at != dpi) {
            const RECT suggested = {10, 20, 10 + ui::ScaleForDpi(560, at), 20 + ui::ScaleForDpi(380, at)};
            SendMessageA(history, WM_DPICHANGED, MAKEWPARAM(at, at), reinterpret_cast<LPARAM>(&suggested));
            RECT frame;
            GetWindowRect(history, &frame);
            EXPECT_EQ(frame.left, suggested.left);
            EXPECT_EQ(frame.right - frame.left, suggested.right - suggested.left);
        }
        RECT client;
        GetClientRect(history, &client);
        const int margin = ui::ScaleForDpi(10, at);
        auto place = [&](HWND control) {
            RECT box;
            GetWindowRect(control, &box);
            MapWindowPoints(nullptr, history, reinterpret_cast<POINT*>(&box), 2);
            return box;
        };
        // The ranges in a row from the margin, alike and each label whole;
        // Try Again at the right, clear of them.
        int x = margin;
        const RECT first = place(GetDlgItem(history, IDC_RANGE_30));
        HDC dc = GetDC(history);
        HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(history, WM_GETFONT, 0, 0)));
        for (int id : {IDC_RANGE_30, IDC_RANGE_90, IDC_RANGE_365, IDC_RANGE_1825, IDC_RANGE_3650, IDC_RETRY}) {
            HWND button = GetDlgItem(history, id);
            const RECT box = place(button);
            EXPECT_EQ(box.top, margin) << id;
            EXPECT_EQ(box.bottom - box.top, ui::ScaleForDpi(24, at)) << id;
            char label[32];
            GetWindowTextA(button, label, sizeof label);
            SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(button, WM_GETFONT, 0, 0)));
            SIZE text = {};
            GetTextExtentPoint32A(dc, label, lstrlenA(label), &text);
            EXPECT_GE(box.right - box.left, text.cx + ui::ScaleForDpi(8, at)) << label;
            if (id == IDC_RETRY) {
                EXPECT_EQ(box.right, client.right - margin);
                EXPECT_GT(box.left, x) << "Try Again over a range";
                continue;
            }
            EXPECT_EQ(box.left, x) << id;
            EXPECT_EQ(box.right - box.left, first.right - first.left) << id;
            x = box.right + ui::ScaleForDpi(4, at);
        }
        SelectObject(dc, previous);
        ReleaseDC(history, dc);
        // Never made smaller than the smallest size at 96 DPI (400 x 260)
        // scaled, nor narrower than its row of buttons.
        const RECT retry = place(GetDlgItem(history, IDC_RETRY));
        const int row = x + ui::ScaleForDpi(6, at) + (retry.right - retry.left) + margin;
        RECT frame;
        GetWindowRect(history, &frame);
        MINMAXINFO limits = {};
        SendMessageA(history, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
        EXPECT_EQ(limits.ptMinTrackSize.x,
                  std::max<LONG>(ui::ScaleForDpi(400, at), row + (frame.right - frame.left) - client.right));
        EXPECT_EQ(limits.ptMinTrackSize.y, ui::ScaleForDpi(260, at));
        EXPECT_EQ(Show(place(chart)),
                  Show({margin, margin + ui::ScaleForDpi(24, at) + ui::ScaleForDpi(6, at), client.right - margin,
                        client.bottom - margin}));
        LOGFONTA made = {};
        GetObjectA(reinterpret_cast<HFONT>(SendMessageA(GetDlgItem(history, IDC_RETRY), WM_GETFONT, 0, 0)), sizeof made,
                   &made);
        LOGFONTA stock = {};
        GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof stock, &stock);
        EXPECT_EQ(made.lfHeight, at == SystemDpi() ? stock.lfHeight : MulDiv(stock.lfHeight, at, SystemDpi()));
    }
    SendMessageA(history, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(history));
    Choose(ForeignList, 0);  // the pair changes with the window closed
    DeleteObject(UiFont);
    UiFont = nullptr;
}

// The names the board reads, as the main window's lists hold them.
const char* const NAMES[] = {"US Dollar", "Euro", "Japanese Yen", "British Pound"};

bool ReadTestName(int32_t index, char* name, uint32_t capacity)
{
    if (index < 0 || index >= 4)
        return false;
    lstrcpynA(name, NAMES[index], static_cast<int>(capacity));
    return true;
}

CurrencyCode Chosen = 0;
void ChooseTestForeign(CurrencyCode code)
{
    Chosen = code;
}

std::string ItemText(HWND list, int item, int column)
{
    char text[64] = {};
    LVITEMA request = {};
    request.iSubItem = column;
    request.pszText = text;
    request.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMTEXTA, item, reinterpret_cast<LPARAM>(&request));
    return text;
}

// The board opens owned by the window with its columns and font for the DPI
// and again for another on WM_DPICHANGED; its rows follow what it is handed,
// and a double click hands the row's currency back. Widths at 96 DPI:
// Currency 150, Code 46, Amount 120, Rate 160, Date 72, Time 56, Age 76.
TEST_F(UiWindow, CurrencyBoardIsLaidOutForItsDpiAndFollowsItsOwner)
{
    LoadTable();
    LoadQuotes();
    BoardCurrencies = BoardCurrencyList{};
    board::Followed now;
    now.base = CurrencyCodeOf("EUR");
    now.baseAmount = 100;
    RECT keep = {};
    GetWindowRect(window, &keep);
    OpenCurrencyBoard(BoardLinks{window, ReadTestName, ChooseTestForeign}, now, keep);
    HWND board = FindWindowA("KelvixBoardClass", nullptr);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(GetWindow(board, GW_OWNER), window);
    HWND list = GetDlgItem(board, IDC_BOARD_LIST);
    ASSERT_NE(list, nullptr);
    const int widths[] = {150, 46, 120, 160, 72, 56, 76};
    LOGFONTA stock = {};
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof stock, &stock);
    for (UINT at : {dpi, dpi == 144 ? 96u : 144u}) {
        SCOPED_TRACE(at);
        if (at != dpi) {
            const RECT suggested = {10, 20, 10 + ui::ScaleForDpi(500, at), 20 + ui::ScaleForDpi(300, at)};
            SendMessageA(board, WM_DPICHANGED, MAKEWPARAM(at, at), reinterpret_cast<LPARAM>(&suggested));
            RECT frame;
            GetWindowRect(board, &frame);
            EXPECT_EQ(Show(frame), Show(suggested));
        }
        for (int column = 0; column < 7; ++column)
            EXPECT_NEAR(SendMessageA(list, LVM_GETCOLUMNWIDTH, column, 0), ui::ScaleForDpi(widths[column], at), 1)
                << column;
        LOGFONTA made = {};
        GetObjectA(reinterpret_cast<HFONT>(SendMessageA(list, WM_GETFONT, 0, 0)), sizeof made, &made);
        EXPECT_EQ(made.lfHeight, at == SystemDpi() ? stock.lfHeight : MulDiv(stock.lfHeight, at, SystemDpi()));
        RECT client, area;
        GetClientRect(board, &client);
        GetWindowRect(list, &area);
        EXPECT_EQ(area.right - area.left, client.right) << "the list fills the window";
    }

    // The defaults' foreign currencies: CHF is not in the table.
    ASSERT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 5);
    EXPECT_EQ(ItemText(list, 0, 0), "Euro");
    EXPECT_EQ(ItemText(list, 0, 2), " 100.00");
    EXPECT_EQ(ItemText(list, 1, 1), "GBP");
    EXPECT_EQ(ItemText(list, 1, 2), " 90.09");
    EXPECT_EQ(ItemText(list, 1, 3), "1 EUR =  0.900947 GBP");
    EXPECT_EQ(ItemText(list, 2, 2), "NOT AVAILABLE");  // JPY has no quote
    EXPECT_EQ(ItemText(list, 3, 1), "AUD");
    EXPECT_EQ(ItemText(list, 3, 0), "");  // not in the table
    now.baseAmount = 2;
    now.decimals = 3;
    FollowOwner(now);
    EXPECT_EQ(ItemText(list, 1, 2), " 1.801");
    now.base = CurrencyCodeOf("GBP");
    FollowOwner(now);
    EXPECT_EQ(ItemText(list, 0, 3), "1 GBP =  1.109942 EUR");
    EXPECT_EQ(ItemText(list, 1, 3), "1 GBP = 1 GBP");

    Chosen = 0;
    NMITEMACTIVATE click = {};
    click.hdr.hwndFrom = list;
    click.hdr.idFrom = IDC_BOARD_LIST;
    click.hdr.code = NM_DBLCLK;
    click.iItem = 1;
    SendMessageA(board, WM_NOTIFY, IDC_BOARD_LIST, reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ(Chosen, CurrencyCodeOf("GBP"));

    SendMessageA(board, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(board));
    FollowOwner(now);  // nothing open: nothing happens
    EXPECT_FALSE(BoardCurrencies.changed);
    BoardCurrencies = BoardCurrencyList{};
}

}  // namespace
