// Kelvix's window at the display's DPI, seen from outside: the test runs in
// prefixes of 96, 120, 144 and 192 DPI. The window and every control are
// their 96-DPI sizes times DPI / 96 (exactly the design's table at 96), the
// longest information text shows whole without scrolling, the widest amount
// fits its box, nothing overlaps, the currency lists drop down as wide as
// their longest name, and a move to a monitor of another DPI (WM_DPICHANGED)
// lays it all out again. Each run keeps a screenshot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/end_to_end_fixture_win32.h"
#include "tests/ui/control_table.h"
#include "ui/layout.h"

using namespace e2e;

namespace {

RECT WindowFrame(HWND window)
{
    RECT frame = {};
    GetWindowRect(window, &frame);
    return frame;
}

// A character's place in an edit, across processes: EM_POSFROMCHAR packs it
// as two signed 16-bit numbers.
POINT CharacterPlace(HWND edit, int index)
{
    const LRESULT packed = SendMessageA(edit, EM_POSFROMCHAR, index, 0);
    return POINT{static_cast<short>(LOWORD(packed)), static_cast<short>(HIWORD(packed))};
}

RECT FormattingRect(HWND edit)
{
    RECT format = {};
    SendMessageA(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    return format;
}

// Every line of the information box shows, unwrapped, from its first line on.
void ExpectWholeInformationVisible(HWND infoBox, int lines)
{
    EXPECT_EQ(SendMessageA(infoBox, EM_GETLINECOUNT, 0, 0), lines) << "a line wrapped";
    EXPECT_EQ(SendMessageA(infoBox, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    const int secondLine = static_cast<int>(SendMessageA(infoBox, EM_LINEINDEX, 1, 0));
    const int lastLine = static_cast<int>(SendMessageA(infoBox, EM_LINEINDEX, lines - 1, 0));
    const LONG lineHeight = CharacterPlace(infoBox, secondLine).y - CharacterPlace(infoBox, 0).y;
    EXPECT_GT(lineHeight, 0);
    EXPECT_LE(CharacterPlace(infoBox, lastLine).y + lineHeight, FormattingRect(infoBox).bottom)
        << "the last line is below the box";
}

// The visible rectangles of the controls (a combo box's selection field) do
// not overlap.
void ExpectNoOverlap(HWND window)
{
    std::vector<RECT> places;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        places.push_back(tests::PlaceInParent(child));
    for (size_t i = 0; i < places.size(); ++i)
        for (size_t j = i + 1; j < places.size(); ++j) {
            RECT common;
            EXPECT_FALSE(IntersectRect(&common, &places[i], &places[j])) << "controls " << i << " and " << j;
        }
}

LONG TextWidth(const std::string& text)
{
    HDC screen = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(screen, GetStockObject(DEFAULT_GUI_FONT));
    SIZE size = {};
    GetTextExtentPoint32A(screen, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    return size.cx;
}

class KelvixLayout : public KelvixEndToEnd {
protected:
    void SetUp() override
    {
        KelvixEndToEnd::SetUp();
        dpi = ScreenDpi();
        ASSERT_NO_FATAL_FAILURE(DownloadIntoFreshProfile());
        // The longest information text: a pair without the dollar, seven lines.
        Select(controls.domesticList, "EUR");
        Select(controls.foreignList, "JPY");
    }

    // What must hold at any DPI the window is laid out for.
    void ExpectLaidOutFor(UINT at)
    {
        SCOPED_TRACE("laid out for " + std::to_string(at) + " DPI");
        tests::ExpectControlTableAt(kelvix.window, at, false);
        ExpectNoOverlap(kelvix.window);
        ExpectWholeInformationVisible(controls.infoBox, 7);
        // The widest amount a box takes, whole: its first digit is not
        // scrolled out of the box.
        TypeInto(kelvix.window, controls.domesticBox, "88888888888888888888");
        ASSERT_EQ(WaitForText(controls.domesticBox, "88888888888888888888"), "88888888888888888888");
        EXPECT_GE(CharacterPlace(controls.domesticBox, 0).x, FormattingRect(controls.domesticBox).left);
    }

    UINT dpi = 96;
};

TEST_F(KelvixLayout, WindowAndControlsFollowTheDisplaysDpi)
{
    const RECT frame = WindowFrame(kelvix.window);
    EXPECT_EQ(frame.right - frame.left, ui::ScaleForDpi(ui::MAIN_WINDOW_WIDTH, dpi));
    EXPECT_EQ(frame.bottom - frame.top, ui::ScaleForDpi(ui::MAIN_WINDOW_HEIGHT, dpi));
    ExpectLaidOutFor(dpi);
    PostMessageA(kelvix.window, WM_CLOSE, 0, 0);  // no screenshot with the long amount
    ExpectCleanExit();

    LaunchQuietly();
    TypeInto(kelvix.window, controls.domesticBox, "100");
    ASSERT_EQ(WaitForText(controls.foreignBox, " 16935.13"), " 16935.13");
    EXPECT_TRUE(Screenshot(kelvix.window, E2E_ARTIFACTS "/kelvix-window-" + std::to_string(dpi) + "dpi.png"));

    // Dropped down, the list is as wide as "Bosnia-Herzegovina Convertible
    // Mark" and its scroll bar, wider than the list itself.
    const LONG longest = TextWidth("Bosnia-Herzegovina Convertible Mark");
    SendMessageA(controls.foreignList, CB_SHOWDROPDOWN, TRUE, 0);
    const LONG dropped = static_cast<LONG>(SendMessageA(controls.foreignList, CB_GETDROPPEDWIDTH, 0, 0));
    SendMessageA(controls.foreignList, CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_GE(dropped, longest + GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_GT(dropped, ui::ScaleForDpi(200, dpi));
    EXPECT_LE(dropped, GetSystemMetrics(SM_CXSCREEN));
    CloseAndExpectCleanExit();
}

// Moved to a monitor of another DPI and back: each time the window takes
// the rectangle Windows suggests and everything is laid out for the new DPI
// in a font of its size (the information text still shows whole).
TEST_F(KelvixLayout, ANewDpiLaysTheWindowOutAgain)
{
    for (UINT next : {dpi == 144 ? 96u : 144u, dpi}) {
        const SIZE size = {ui::ScaleForDpi(ui::MAIN_WINDOW_WIDTH, next), ui::ScaleForDpi(ui::MAIN_WINDOW_HEIGHT, next)};
        const RECT suggested = {40, 30, 40 + size.cx, 30 + size.cy};
        ASSERT_TRUE(SendDpiChanged(kelvix, next, suggested));
        const RECT frame = WindowFrame(kelvix.window);
        EXPECT_EQ(frame.left, suggested.left);
        EXPECT_EQ(frame.top, suggested.top);
        EXPECT_EQ(frame.right - frame.left, size.cx);
        EXPECT_EQ(frame.bottom - frame.top, size.cy);
        ExpectLaidOutFor(next);
    }
    CloseAndExpectCleanExit();
}

}  // namespace
