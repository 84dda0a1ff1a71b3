// Kelvix.exe's frame seen from outside: the class and window as registered
// and created, centred on the screen, and a clean exit with code 0.
#include <gtest/gtest.h>

#include "tests/e2e/driver_win32.h"

using namespace e2e;

namespace {

TEST(KelvixWindow, OpensAsRegisteredCentredAndClosesWithExitCodeZero)
{
    // A fresh profile: the start offers the download; declining needs no network.
    DeleteProfile();
    Kelvix kelvix;
    ASSERT_TRUE(Launch(kelvix, "http://127.0.0.1:9"));
    DialogView offer;
    ASSERT_TRUE(WaitForDialog(kelvix, offer));
    ASSERT_TRUE(ClickAndWaitGone(offer, IDNO));
    ASSERT_TRUE(WaitForMainWindow(kelvix));
    HWND window = kelvix.window;

    EXPECT_EQ(Text(window), "Kelvix");
    EXPECT_EQ(GetClassLongA(window, GCL_STYLE), static_cast<DWORD>(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS));

    // Title bar, system menu and minimize box; neither resizable nor maximizable.
    LONG style = GetWindowLongA(window, GWL_STYLE);
    EXPECT_EQ(style & 0x10CA0000, 0x10CA0000);
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0);
    EXPECT_TRUE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    EXPECT_NE(GetMenu(window), nullptr);

    RECT frame;
    ASSERT_TRUE(GetWindowRect(window, &frame));
    EXPECT_EQ(frame.right - frame.left, 470);
    EXPECT_EQ(frame.bottom - frame.top, 330);
    EXPECT_EQ(frame.left, (GetSystemMetrics(SM_CXSCREEN) - 470) / 2);
    EXPECT_EQ(frame.top, (GetSystemMetrics(SM_CYSCREEN) - 330) / 2);

    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForExit(kelvix), 0);
    Release(kelvix);
    DeleteProfile();
}

}  // namespace
