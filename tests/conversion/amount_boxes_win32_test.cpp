// The conversion edge with real list and edit controls, reached through the
// frame's own notification routing: selections set the information text and
// the boxes' states, and typing into one amount box converts into the other
// without converting back.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion/conversion.h"
#include "conversion/conversion_win32.h"
#include "resources/resource.h"
#include "settings/settings.h"
#include "tests/conversion/rate_table_fixture.h"
#include "tests/support/test_support_win32.h"
#include "ui/main/currency_lists_win32.h"
#include "ui/main/main_handles_win32.h"
#include "ui/main/notifications_win32.h"
#include "ui/main/selection_win32.h"

namespace {

// Counts the conversions: every EN_CHANGE that reaches OnAmountEdited with
// the focused box's id.
int ConvertingNotifications = 0;

LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && lParam != 0) {
        if (HIWORD(wParam) == EN_CHANGE && LOWORD(wParam) == FocusedAmountId)
            ++ConvertingNotifications;
        return OnControlNotification(wParam, lParam);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

std::string TextOf(HWND window)
{
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

HWND MakeChild(HWND parent, const char* className, DWORD style, int id, const char* text)
{
    return CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 120, 200, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
}

class AmountBoxes : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = TestWindowProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "ConversionTestWindow";
        RegisterClassA(&windowClass);
        parent_ = CreateWindowExA(0, "ConversionTestWindow", "conversion test", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300,
                                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(parent_, nullptr);
        DomesticList = MakeChild(parent_, "COMBOBOX", CBS_DROPDOWNLIST, IDC_DOMESTIC, "");
        ForeignList = MakeChild(parent_, "COMBOBOX", CBS_DROPDOWNLIST, IDC_FOREIGN, "");
        DomesticAmountBox = MakeChild(parent_, "EDIT", ES_RIGHT | ES_AUTOHSCROLL, IDC_DOMESTIC, "0");
        ForeignAmountBox = MakeChild(parent_, "EDIT", ES_RIGHT | ES_AUTOHSCROLL, IDC_FOREIGN, "0");
        InfoBox = MakeChild(parent_, "EDIT", ES_MULTILINE | ES_READONLY, IDC_INFO, "");
        for (const QuoteRow& row : ExampleQuotes()) {
            SendMessageA(DomesticList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.code));
            SendMessageA(ForeignList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.code));
        }
        RateTable = fixture_.table;
        ConversionState = ConversionStateRecord();
        Settings.DecimalPlace = 2;
        FocusedAmountId = 0;
        ConvertingNotifications = 0;
    }

    void TearDown() override
    {
        DestroyWindow(parent_);
        support::PumpMessages();
        RateTable = RateTableRecord();
    }

    // The user picks `code` in `list` (id `id`): the list's selection and
    // the notification it sends to the window.
    void Select(HWND list, int id, const char* code)
    {
        SendMessageA(list, CB_SETCURSEL, fixture_.IndexOf(code), 0);
        SendMessageA(parent_, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    }

    // The user clicks into box, selects its text and types over it.
    void Type(HWND box, const char* text)
    {
        SetFocus(box);
        support::PumpMessages();
        SendMessageA(box, EM_SETSEL, 0, -1);
        for (const char* next = text; *next; ++next)
            PostMessageA(box, WM_CHAR, static_cast<unsigned char>(*next), 1);
        support::PumpMessages();
    }

    RateTableFixture fixture_{ExampleQuotes()};
    HWND parent_ = nullptr;
};

TEST_F(AmountBoxes, SelectionsSetTheInformationTextAndTheBoxStates)
{
    Select(DomesticList, IDC_DOMESTIC, "EUR");
    EXPECT_EQ(TextOf(InfoBox), "Exchange Rate:\r\nNOT AVAILABLE");
    EXPECT_FALSE(IsWindowEnabled(DomesticAmountBox));
    EXPECT_FALSE(IsWindowEnabled(ForeignAmountBox));

    Select(ForeignList, IDC_FOREIGN, "JPY");
    EXPECT_EQ(TextOf(InfoBox),
              "Exchange Rate:\r\n1 EUR =  132.032500 JPY\r\nLast updated: \r\n"
              "EUR on 6/9/2008 at 4:05pm;\r\nJPY on 6/10/2008 at 4:10pm."
              "\r\nSource: Kelvix rate service\r\nURL: " CURRENCY_PAGE_URL);
    EXPECT_TRUE(IsWindowEnabled(DomesticAmountBox));
    EXPECT_TRUE(IsWindowEnabled(ForeignAmountBox));
    EXPECT_EQ(TextOf(ForeignAmountBox), "0");

    Select(ForeignList, IDC_FOREIGN, "GBP");  // no quote
    EXPECT_EQ(TextOf(InfoBox), "Exchange Rate:\r\nNOT AVAILABLE");
    EXPECT_FALSE(IsWindowEnabled(ForeignAmountBox));
    EXPECT_EQ(ConvertingNotifications, 0);
}

TEST_F(AmountBoxes, InformationTextLongerThanTheUsualBufferIsShownWhole)
{
    std::vector<QuoteRow> rows = ExampleQuotes();
    rows[1].date = std::string(300, 'D');  // EUR
    rows[2].time = std::string(400, 'T');  // JPY
    const RateTableFixture longTexts(rows);
    RateTable = longTexts.table;

    Select(DomesticList, IDC_DOMESTIC, "EUR");
    Select(ForeignList, IDC_FOREIGN, "JPY");
    std::string shown(GetWindowTextLengthA(InfoBox) + 1, '\0');
    shown.resize(GetWindowTextA(InfoBox, shown.data(), static_cast<int>(shown.size())));
    EXPECT_EQ(shown,
              "Exchange Rate:\r\n1 EUR =  132.032500 JPY\r\nLast updated: \r\n"
              "EUR on " +
                  rows[1].date + " at 4:05pm;\r\nJPY on 6/10/2008 at " + rows[2].time +
                  ".\r\nSource: Kelvix rate service\r\nURL: " CURRENCY_PAGE_URL);
    EXPECT_TRUE(IsWindowEnabled(ForeignAmountBox));
}

TEST_F(AmountBoxes, TypingConvertsIntoTheOtherBoxAndNotBack)
{
    Select(DomesticList, IDC_DOMESTIC, "USD");
    Select(ForeignList, IDC_FOREIGN, "EUR");

    Type(DomesticAmountBox, "100");
    EXPECT_EQ(FocusedAmountId, IDC_DOMESTIC);
    EXPECT_EQ(TextOf(ForeignAmountBox), " 81.23");
    EXPECT_EQ(TextOf(DomesticAmountBox), "100");  // the typed box keeps its text
    EXPECT_EQ(ConversionState.DomesticAmount, 100.0);
    EXPECT_EQ(ConvertingNotifications, 3);  // one per typed character

    Type(ForeignAmountBox, "1,250");
    EXPECT_EQ(FocusedAmountId, IDC_FOREIGN);
    EXPECT_EQ(TextOf(ForeignAmountBox), "1,250");
    EXPECT_EQ(TextOf(DomesticAmountBox), " 1538.84");
    EXPECT_EQ(ConversionState.ForeignAmount, 1250.0);

    // No number: the other box is emptied, not given the text as an amount.
    Type(ForeignAmountBox, "1.2.3");
    EXPECT_EQ(TextOf(DomesticAmountBox), "");
}

TEST_F(AmountBoxes, ChangeFromABoxWithoutTheFocusIsIgnored)
{
    Select(DomesticList, IDC_DOMESTIC, "USD");
    Select(ForeignList, IDC_FOREIGN, "EUR");
    Type(DomesticAmountBox, "100");

    // Text set into the foreign box outside any guard: its EN_CHANGE carries
    // the foreign id while the domestic box has the focus.
    SetWindowTextA(ForeignAmountBox, "50");
    EXPECT_EQ(TextOf(DomesticAmountBox), "100");
    EXPECT_EQ(ConversionState.DomesticAmount, 100.0);
    EXPECT_EQ(ConversionState.ForeignAmount, 0x1.44eb851eb851fp+6);

    // The information box does not convert, even with the focus.
    FocusedAmountId = IDC_INFO;
    SetWindowTextA(InfoBox, "42");
    SendMessageA(parent_, WM_COMMAND, MAKEWPARAM(IDC_INFO, EN_CHANGE), reinterpret_cast<LPARAM>(InfoBox));
    EXPECT_EQ(TextOf(DomesticAmountBox), "100");
    EXPECT_EQ(TextOf(ForeignAmountBox), "50");
    EXPECT_EQ(ConversionState.DomesticAmount, 100.0);
}

TEST_F(AmountBoxes, DecimalChangeRewritesBothBoxes)
{
    Select(DomesticList, IDC_DOMESTIC, "USD");
    Select(ForeignList, IDC_FOREIGN, "EUR");
    Type(DomesticAmountBox, "100");

    Settings.DecimalPlace = 4;
    const WORD saved = EnterFocusGuard();
    ReformatAmounts(MainConversionControls());
    LeaveFocusGuard(saved);
    EXPECT_EQ(TextOf(ForeignAmountBox), " 81.2300");
    EXPECT_EQ(TextOf(DomesticAmountBox), " 100.0000");

    // Another foreign currency: the foreign box from the held domestic amount.
    Select(ForeignList, IDC_FOREIGN, "JPY");
    EXPECT_EQ(TextOf(ForeignAmountBox), " 10725.0000");
    EXPECT_EQ(TextOf(DomesticAmountBox), " 100.0000");
}

}  // namespace

namespace {

// A load that refills the lists forgets the pair with them: the information
// box is emptied and the amount boxes disabled until a pair is selected,
// which then converts the amount held from before.
TEST_F(AmountBoxes, RefilledListsLeaveNoPairUntilOneIsSelected)
{
    Select(DomesticList, IDC_DOMESTIC, "USD");
    Select(ForeignList, IDC_FOREIGN, "EUR");
    Type(DomesticAmountBox, "100");
    SetFocus(parent_);
    support::PumpMessages();

    CURRENCY_LISTS.resetLists(CURRENCY_LISTS.context);
    for (const QuoteRow& row : ExampleQuotes()) {
        CURRENCY_LISTS.addName(CURRENCY_LISTS.context, row.code);
    }
    EXPECT_EQ(TextOf(InfoBox), "");
    EXPECT_FALSE(IsWindowEnabled(DomesticAmountBox));
    EXPECT_FALSE(IsWindowEnabled(ForeignAmountBox));
    EXPECT_EQ(ConversionState.DomesticIndex, -1);
    EXPECT_EQ(ConversionState.ForeignIndex, -1);
    EXPECT_EQ(ConversionState.CurrentRate, 0);

    Select(DomesticList, IDC_DOMESTIC, "USD");
    EXPECT_EQ(TextOf(InfoBox), "Exchange Rate:\r\nNOT AVAILABLE");  // the foreign side not chosen again yet
    Select(ForeignList, IDC_FOREIGN, "JPY");
    EXPECT_TRUE(IsWindowEnabled(DomesticAmountBox));
    EXPECT_EQ(TextOf(DomesticAmountBox), "100");
    EXPECT_EQ(TextOf(ForeignAmountBox), " 10725.00");
}

}  // namespace
