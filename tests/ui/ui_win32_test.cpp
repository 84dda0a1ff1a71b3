// The ui edge on a real window with the real menu resource: the ten controls,
// RefreshMenu's labels and check marks, selection by code and its simulated
// notification, and the menu commands that change settings and the menu.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ratedata/rate_table.h"
#include "resources/resource.h"
#include "settings/settings.h"
#include "ui/handles_win32.h"
#include "ui/ui_win32.h"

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
        CreateControls(window);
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
};

TEST_F(UiWindow, ControlsAreCreatedAsTheTableSays)
{
    struct Expected {
        const char* className;
        int id, x, y, width, height;
        DWORD style;
        const char* text;
    };
    // Z order: the labels in creation order, then the five controls that take
    // input in tab order. The combo boxes' height is their dropped-down height.
    const Expected controls[] = {
        {"Static", 1, 10, 10, 200, 20, 0x50000000, "Domestic Currency:"},
        {"Static", 3, 250, 10, 200, 20, 0x50000000, "Foreign Currency:"},
        {"Static", 2, 10, 70, 200, 20, 0x50000000, "Domestic Currency Unit:"},
        {"Static", 4, 250, 70, 200, 20, 0x50000000, "Foreign Currency Unit:"},
        {"Static", 5, 10, 130, 150, 20, 0x50000000, "Exchange Rate Information:"},
        {"ComboBox", 1, 10, 30, 200, 200, 0x50210043, ""},
        {"Edit", 1, 10, 90, 200, 20, 0x50810002, "0"},
        {"ComboBox", 2, 250, 30, 200, 200, 0x50210043, ""},
        {"Edit", 2, 250, 90, 200, 20, 0x50810002, "0"},
        {"Edit", 3, 10, 150, 440, 110, 0x50A10844, ""},
    };
    std::vector<HWND> children;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    ASSERT_EQ(children.size(), std::size(controls));
    for (size_t i = 0; i < children.size(); ++i) {
        const Expected& want = controls[i];
        SCOPED_TRACE(std::string(want.className) + " " + std::to_string(want.id));
        HWND child = children[i];
        char className[32] = {};
        GetClassNameA(child, className, sizeof className);
        EXPECT_STRCASEEQ(className, want.className);
        EXPECT_EQ(GetDlgCtrlID(child), want.id);
        RECT box;
        GetWindowRect(child, &box);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&box), 2);
        EXPECT_EQ(box.left, want.x);
        EXPECT_EQ(box.top, want.y);
        EXPECT_EQ(box.right - box.left, want.width);
        if (lstrcmpiA(className, "ComboBox") != 0) {
            EXPECT_EQ(box.bottom - box.top, want.height);
        }
        // Bits the controls rework when they are made: an edit may trade
        // WS_BORDER for a client edge, a combo box hands WS_VSCROLL to its list.
        const DWORD reworked = WS_BORDER | (lstrcmpiA(className, "ComboBox") == 0 ? WS_VSCROLL : 0);
        EXPECT_EQ(GetWindowLongA(child, GWL_STYLE) & ~reworked, want.style & ~reworked);
        char text[64] = {};
        GetWindowTextA(child, text, sizeof text);
        EXPECT_STREQ(text, want.text);
    }
    for (HWND box : {DomesticAmountBox, ForeignAmountBox})
        EXPECT_EQ(SendMessageA(box, EM_GETLIMITTEXT, 0, 0), 20);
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

// Every label and the widest amount a box takes fit on one line of the
// control, measured with the control's own font (with a wider substitute
// font a label wraps and its second line is hidden).
TEST_F(UiWindow, TextsFitTheirControlsInTheirFont)
{
    HFONT font = CreateUiFont();
    ApplyFontToControls(window, font);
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

}  // namespace
