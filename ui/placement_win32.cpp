// CenterWindow: the main window over the desktop, the About box over its owner.
#include "ui/placement.h"
#include "ui/placement_win32.h"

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
    // Moving must not activate: the main window is centred while it is still
    // hidden and has no controls, and activating it there costs start-up time
    // (it is activated when it is shown).
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
}
