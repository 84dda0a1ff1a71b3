// Kelvix in a user's hands, through the system's input queue: where the focus
// is at start and after a box, clicking into a box and typing, Tab and the
// arrow keys, Enter and Escape, texts that are no number, a change of
// decimals, and a session that ends without the window being closed.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "tests/e2e/end_to_end_fixture_win32.h"

using namespace e2e;

namespace {

class KelvixInput : public KelvixEndToEnd {
protected:
    // The downloaded profile, Kelvix started on it and in front.
    void StartInFront()
    {
        DownloadIntoFreshProfile();
        CloseAndExpectCleanExit();
        LaunchQuietly();
        BringToFront(kelvix.window);
    }

    // Types 100 (dollars, to euros) into the domestic box, which has the focus.
    void TypeHundred()
    {
        TypeKeys("100");
        ASSERT_EQ(WaitForText(controls.foreignBox, " 85.76"), " 85.76");
    }

    // The left button pressed at character `from` of an edit and released
    // at character `to`, the pointer moving between them as a hand moves it.
    static void DragAcross(HWND edit, int from, int to)
    {
        RECT client;
        GetClientRect(edit, &client);
        auto at = [&](int index) {
            const LRESULT place = SendMessageA(edit, EM_POSFROMCHAR, index, 0);
            POINT point = {static_cast<short>(LOWORD(place)) + 1, (client.top + client.bottom) / 2};
            ClientToScreen(edit, &point);
            return point;
        };
        const POINT start = at(from);
        const POINT end = at(to);
        auto send = [](POINT point, DWORD button) {
            INPUT event = {};
            event.type = INPUT_MOUSE;
            event.mi.dx = MulDiv(point.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
            event.mi.dy = MulDiv(point.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
            event.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | button;
            SendInput(1, &event, sizeof event);
            Sleep(50);
        };
        send(start, 0);
        send(start, MOUSEEVENTF_LEFTDOWN);
        for (int step = 1; step <= 4; ++step)
            send(POINT{start.x + (end.x - start.x) * step / 4, start.y}, 0);
        send(end, MOUSEEVENTF_LEFTUP);
    }

    void ExpectWholeTextSelected(HWND box)
    {
        const int length = static_cast<int>(Text(box).size());
        EXPECT_TRUE(WaitUntil([&] {
            return EditSelection(box) == EditRange{0, length};
        })) << "selection "
            << EditSelection(box).start << "-" << EditSelection(box).end << " of " << length;
    }
};

// Started, the domestic amount box has the focus with its "0" selected, so
// the first keys typed replace it.
TEST_F(KelvixInput, TypingRightAfterStartReplacesTheZero)
{
    StartInFront();
    ASSERT_TRUE(WaitForFocus(kelvix.window, controls.domesticBox));
    ExpectWholeTextSelected(controls.domesticBox);
    TypeKeys("100");
    EXPECT_EQ(WaitForText(controls.foreignBox, " 85.76"), " 85.76");
    EXPECT_EQ(Text(controls.domesticBox), "100");
    CloseAndExpectCleanExit();
}

// The start "0" has the focus and is selected; a user who clicks into it
// first only moves the caret, unless the click selects it again: typing
// must replace it. A click into what the user typed places the caret.
TEST_F(KelvixInput, ClickIntoTheFocusedStartZeroReplacesIt)
{
    StartInFront();
    ASSERT_TRUE(WaitForFocus(kelvix.window, controls.domesticBox));
    Click(controls.domesticBox);
    ExpectWholeTextSelected(controls.domesticBox);
    TypeKeys("250");
    EXPECT_EQ(WaitForText(controls.foreignBox, " 214.41"), " 214.41");  // 250 x 0.857649, cut
    EXPECT_EQ(Text(controls.domesticBox), "250");

    Sleep(GetDoubleClickTime() + 100);  // a second click, not a double-click (which selects a word)
    Click(controls.domesticBox);
    Sleep(300);
    const EditRange caret = EditSelection(controls.domesticBox);
    EXPECT_EQ(caret.start, caret.end) << "the user's own text was selected";
    CloseAndExpectCleanExit();
}

// A click into a box that shows an amount selects it whole: typing replaces
// it instead of adding to it. A drag over part of it is the user's choice.
TEST_F(KelvixInput, ClickThenTypeReplacesTheAmount)
{
    StartInFront();
    TypeHundred();

    Click(controls.foreignBox);
    ASSERT_TRUE(WaitForFocus(kelvix.window, controls.foreignBox));
    ExpectWholeTextSelected(controls.foreignBox);
    TypeKeys("50");
    EXPECT_EQ(WaitForText(controls.domesticBox, " 58.29"), " 58.29");  // 50 / 0.857649, cut
    EXPECT_EQ(Text(controls.foreignBox), "50");

    Click(controls.domesticBox);
    ASSERT_TRUE(WaitForFocus(kelvix.window, controls.domesticBox));
    TypeKeys("2");
    EXPECT_EQ(WaitForText(controls.foreignBox, " 1.71"), " 1.71");
    EXPECT_EQ(Text(controls.domesticBox), "2");

    // A drag over part of an amount keeps what it selected.
    DragAcross(controls.foreignBox, 1, 3);
    ASSERT_TRUE(WaitForFocus(kelvix.window, controls.foreignBox));
    Sleep(300);
    EXPECT_EQ(EditSelection(controls.foreignBox), (EditRange{1, 3}))
        << EditSelection(controls.foreignBox).start << "-" << EditSelection(controls.foreignBox).end;
    CloseAndExpectCleanExit();
}

// Tab and Shift+Tab go domestic list, domestic amount, foreign list, foreign
// amount, information box and round again; an arrow key in a list changes
// the currency and converts as a click would.
TEST_F(KelvixInput, TabMovesThroughTheControlsAndArrowsChangeTheCurrency)
{
    StartInFront();
    ASSERT_TRUE(WaitForFocus(kelvix.window, controls.domesticBox));
    for (HWND next :
         {controls.foreignList, controls.foreignBox, controls.infoBox, controls.domesticList, controls.domesticBox}) {
        PressKeys({VK_TAB});
        EXPECT_TRUE(WaitForFocus(kelvix.window, next)) << "Tab went to " << FocusedControl(kelvix.window);
    }
    ExpectWholeTextSelected(controls.domesticBox);
    PressKeys({VK_TAB}, VK_SHIFT);
    ASSERT_TRUE(WaitForFocus(kelvix.window, controls.domesticList));
    PressKeys({VK_TAB}, VK_SHIFT);
    ASSERT_TRUE(WaitForFocus(kelvix.window, controls.infoBox));
    PressKeys({VK_TAB}, VK_SHIFT);
    ASSERT_TRUE(WaitForFocus(kelvix.window, controls.foreignBox));

    TypeInto(kelvix.window, controls.foreignBox, "100");
    ASSERT_EQ(WaitForText(controls.domesticBox, " 116.59"), " 116.59");
    Focus(kelvix.window, controls.domesticList);
    const int usd = Selection(controls.domesticList);
    const std::string next = CurrencyFileCodes()[static_cast<size_t>(usd) + 1];
    PressKeys({VK_DOWN});
    EXPECT_TRUE(WaitUntil([&] { return Selection(controls.domesticList) == usd + 1; }));
    EXPECT_TRUE(WaitUntil([&] { return Text(controls.infoBox).rfind("Exchange Rate:\r\n1 " + next + " = ", 0) == 0; }))
        << Text(controls.infoBox);
    EXPECT_EQ(Text(controls.foreignBox), "100");  // the foreign amount stays
    EXPECT_NE(Text(controls.domesticBox), " 116.59") << "the domestic amount was not converted again";
    CloseAndExpectCleanExit();
}

// Kelvix lists the currencies in the page's order under the page's names:
// each under the name people know it by, sorted by that name, so that a
// letter typed in a list finds the currencies whose names start with it,
// together. A list moves to the next item that starts with each letter
// typed (under Wine a second letter is not read as the name's second:
// "J", "A" go to Jamaican Dollar, then to Afghan Afghani), so the Japanese
// yen, sorted after the Jamaican dollar, is the second "J".
TEST_F(KelvixInput, ALetterTypedInAListFindsTheCurrenciesNamedWithIt)
{
    StartInFront();
    const std::vector<std::string> names = CurrencyFileNames();  // the page's options, in its order
    const std::vector<std::string> codes = CurrencyFileCodes();
    ASSERT_EQ(names.size(), codes.size());
    ASSERT_EQ(ItemCount(controls.foreignList), static_cast<int>(names.size()));
    auto lower = [](std::string text) {
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(ItemText(controls.foreignList, static_cast<int>(i)), names[i]) << i;
        if (i > 0) {
            EXPECT_LE(lower(names[i - 1]), lower(names[i])) << "not sorted by name at " << i;
        }
    }
    for (const char* code : {"JPY", "ZAR", "PLN"}) {
        const int at = IndexOf(codes, code);
        ASSERT_GE(at, 0) << code;
        EXPECT_EQ(names[static_cast<size_t>(at)],
                  std::string(code) == "JPY"       ? "Japanese Yen"
                      : std::string(code) == "ZAR" ? "South African Rand"
                                                   : "Polish Zloty");
    }

    Focus(kelvix.window, controls.foreignList);
    ASSERT_TRUE(WaitForFocus(kelvix.window, controls.foreignList));
    for (const char* name : {"Jamaican Dollar", "Japanese Yen"}) {
        PressKeys({'J'});
        EXPECT_TRUE(WaitUntil([&] { return ItemText(controls.foreignList, Selection(controls.foreignList)) == name; }))
            << "J selected " << ItemText(controls.foreignList, Selection(controls.foreignList));
    }
    EXPECT_EQ(Selection(controls.foreignList), IndexOf(codes, "JPY"));
    EXPECT_TRUE(WaitUntil([&] { return Text(controls.infoBox).find(" JPY\r\n") != std::string::npos; }))
        << Text(controls.infoBox);
    CloseAndExpectCleanExit();
}

// Enter and Escape reach the window as the dialog commands 1 and 2; they are
// no menu command and change nothing. After a box, the focus is back where
// it was.
TEST_F(KelvixInput, EnterAndEscapeDoNothingAndBoxesGiveTheFocusBack)
{
    StartInFront();
    TypeHundred();
    Click(controls.foreignBox);
    ASSERT_TRUE(WaitForFocus(kelvix.window, controls.foreignBox));
    const WindowState before = ReadWindow(kelvix.window);
    PressKeys({VK_RETURN, VK_ESCAPE});
    Sleep(300);
    ExpectNoDialog(kelvix);
    EXPECT_EQ(ReadWindow(kelvix.window), before);
    EXPECT_EQ(FocusedControl(kelvix.window), controls.foreignBox);
    // The information box is a multi-line edit, where Escape would close a dialog.
    Click(controls.infoBox);
    ASSERT_TRUE(WaitForFocus(kelvix.window, controls.infoBox));
    PressKeys({VK_RETURN, VK_ESCAPE});
    Sleep(300);
    ExpectNoDialog(kelvix);
    EXPECT_TRUE(IsWindowVisible(kelvix.window));
    EXPECT_EQ(ReadWindow(kelvix.window), before);
    Click(controls.foreignBox);
    ASSERT_TRUE(WaitForFocus(kelvix.window, controls.foreignBox));

    PostMenuCommand(kelvix.window, IDM_ABOUT);
    DialogView about;
    ASSERT_TRUE(WaitForDialog(kelvix, about));
    ASSERT_TRUE(ClickAndWaitGone(about, IDOK));
    EXPECT_TRUE(WaitForFocus(kelvix.window, controls.foreignBox)) << FocusedControl(kelvix.window);

    Focus(kelvix.window, controls.foreignList);
    PostMenuCommand(kelvix.window, IDM_UPDATE_RATES);  // Update Exchange Rate, cancelled
    AnswerBox(kelvix, CONFIRM_BOX, IDCANCEL);
    EXPECT_TRUE(WaitForFocus(kelvix.window, controls.foreignList)) << FocusedControl(kelvix.window);
    EXPECT_EQ(ReadWindow(kelvix.window), before);
    CloseAndExpectCleanExit();
}

// A text that is no number (a cleared box, 19 digits, two points) never
// shows in the other box as an amount: that box is emptied, and a change of
// currency or of decimals writes nothing until a number is typed again.
TEST_F(KelvixInput, TextThatIsNoNumberLeavesTheOtherBoxEmpty)
{
    StartInFront();
    const struct {
        const char* what;
        const char* typed;
        const char* shown;  // in the box typed into
    } cases[] = {
        {"cleared", "\b", ""},
        {"19 digits", "1234567890123456789", "1234567890123456789"},
        {"two points", "1.2.3", "1.2.3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Select(controls.foreignList, "EUR");
        TypeInto(kelvix.window, controls.domesticBox, "100");
        ASSERT_EQ(WaitForText(controls.foreignBox, " 85.76"), " 85.76");
        TypeInto(kelvix.window, controls.domesticBox, c.typed);
        EXPECT_EQ(WaitForText(controls.domesticBox, c.shown), c.shown);
        EXPECT_EQ(WaitForText(controls.foreignBox, ""), "");
        Select(controls.foreignList, "JPY");
        ASSERT_TRUE(SendMenuCommand(kelvix.window, IDM_DECIMALS_4));
        EXPECT_EQ(Text(controls.foreignBox), "");
        EXPECT_EQ(Text(controls.domesticBox), c.shown);
        ASSERT_TRUE(SendMenuCommand(kelvix.window, IDM_DECIMALS_2));
    }
    CloseAndExpectCleanExit();
}

// More decimals show the amounts as typed and converted: 100 dollars in
// pounds and back would come to 99.99999999999999.
TEST_F(KelvixInput, DecimalChangeKeepsTheTypedAmount)
{
    StartInFront();
    Select(controls.foreignList, "GBP");
    TypeInto(kelvix.window, controls.domesticBox, "100");
    ASSERT_EQ(WaitForText(controls.foreignBox, " 73.18"), " 73.18");
    PostMenuCommand(kelvix.window, IDM_DECIMALS_4);
    EXPECT_EQ(WaitForText(controls.domesticBox, " 100.0000"), " 100.0000");
    EXPECT_EQ(Text(controls.foreignBox), " 73.1840");
    CloseAndExpectCleanExit();
}

// At logoff or shutdown the process ends after WM_ENDSESSION without its
// window being destroyed: the choices of the session are in the registry all
// the same.
TEST_F(KelvixInput, ChoicesSurviveTheEndOfTheSession)
{
    StartInFront();
    Select(controls.domesticList, "GBP");
    Select(controls.foreignList, "CHF");
    ASSERT_TRUE(SendMenuCommand(kelvix.window, IDM_DECIMALS_3));
    ASSERT_TRUE(SendMenuCommand(kelvix.window, IDM_SAVE_PAIR));
    ExpectNoDialog(kelvix);

    DWORD_PTR answer = 0;
    ASSERT_TRUE(SendMessageTimeoutA(kelvix.window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, WAIT_MS,
                                    &answer));
    EXPECT_EQ(answer, TRUE) << "the session must be allowed to end";
    ASSERT_TRUE(
        SendMessageTimeoutA(kelvix.window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, WAIT_MS, &answer));
    ASSERT_TRUE(TerminateProcess(kelvix.process.hProcess, 0));
    WaitForExit(kelvix);
    Release(kelvix);

    ExpectSettings(3, "USD", "GBP", "CHF",
                   Pairs({"GBP", "CHF", "USD", "EUR", "USD", "GBP", "USD", "JPY", "USD", "AUD"}));
}

}  // namespace
