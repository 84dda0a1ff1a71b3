// Kelvix.exe's frame seen from outside: the class and window as registered
// and created, centred on the screen, the controls of the system's own look
// (common controls 6, from the manifest), and a clean exit with code 0.
#include <windows.h>

#include <psapi.h>

#include <gtest/gtest.h>

#include <iterator>

#include "tests/e2e/driver_win32.h"

using namespace e2e;

namespace {

// Whether the process has loaded a DLL of that name.
bool HasModule(HANDLE process, const char* name)
{
    HMODULE modules[512];
    DWORD bytes = 0;
    if (!EnumProcessModules(process, modules, sizeof modules, &bytes))
        return false;
    for (DWORD i = 0; i < bytes / sizeof(HMODULE) && i < std::size(modules); ++i) {
        char base[MAX_PATH] = {};
        if (GetModuleBaseNameA(process, modules[i], base, sizeof base) && lstrcmpiA(base, name) == 0)
            return true;
    }
    return false;
}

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

    // The manifest's common controls: user32 alone never loads comctl32.
    EXPECT_TRUE(HasModule(kelvix.process.hProcess, "comctl32.dll"));

    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForExit(kelvix), 0);
    Release(kelvix);
    DeleteProfile();
}

}  // namespace
