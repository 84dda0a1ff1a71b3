// CenterWindow: the main window over the desktop, the About box over its owner.
#include "ui/placement.h"
#include "ui/ui_win32.h"

void CenterWindow(HWND window, HWND reference)
{
    RECT around;
    RECT own;
    if (!GetWindowRect(reference, &around) || !GetWindowRect(window, &own))
        return;
    int x = ui::CenteredPosition(around.left, around.right - around.left, own.right - own.left,
                                 GetSystemMetrics(SM_CXFULLSCREEN));
    int y = ui::CenteredPosition(around.top, around.bottom - around.top, own.bottom - own.top,
                                 GetSystemMetrics(SM_CYFULLSCREEN));
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
}
