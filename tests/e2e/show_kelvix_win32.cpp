// kelvix_show: opens Kelvix.exe as a first-time user would, without a person
// at the keyboard: answers the download offer with Yes and the result box with
// OK, waits for the converter, writes a screenshot of it and closes it.
// Usage: kelvix_show KELVIX_EXE_UNIX_PATH SCREENSHOT_UNIX_PATH
#include <cstdio>

#include "tests/e2e/driver_win32.h"

using namespace e2e;

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: kelvix_show KELVIX_EXE SCREENSHOT_PNG\n");
        return 2;
    }
    Kelvix kelvix;
    if (!LaunchProgram(kelvix, argv[1], "")) {
        std::fprintf(stderr, "kelvix_show: cannot start %s\n", argv[1]);
        return 1;
    }
    // Answer whatever boxes the start brings (the offer, then its result).
    DialogView box;
    while (!FindMainWindow(kelvix, true) && WaitForDialog(kelvix, box, 3000)) {
        std::printf("box: %s\n", box.text.c_str());
        ClickAndWaitGone(box, IDYES) || ClickAndWaitGone(box, IDOK);
    }
    if (!WaitForMainWindow(kelvix)) {
        std::fprintf(stderr, "kelvix_show: the main window did not show\n");
        Release(kelvix);
        return 1;
    }
    Controls controls = FindControls(kelvix.window);
    std::printf("%s\n", Text(controls.infoBox).c_str());
    bool converting = ItemCount(controls.domesticList) > 0;
    if (!converting)
        std::fprintf(stderr, "kelvix_show: no rates were loaded\n");
    // The boxes' answers just closed: give the converter a moment to repaint
    // what they covered before the screen is read.
    Sleep(500);
    bool shot = Screenshot(kelvix.window, argv[2]);
    PostMessageA(kelvix.window, WM_CLOSE, 0, 0);
    long code = WaitForExit(kelvix);
    Release(kelvix);
    return shot && converting && code == 0 ? 0 : 1;
}
