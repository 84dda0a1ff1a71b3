// The main window's keyboard: the dialog keys of IsDialogMessageA (Tab and
// Shift+Tab between the controls, the arrows in the lists), with one change
// for the information box. A multi-line edit keeps Tab for itself and, in a
// dialog, takes Escape as "close": there Tab moves on and Escape does
// nothing, as they do elsewhere in the window.
#include "ui/handles.h"
#include "ui/ui_win32.h"

bool TranslateDialogKey(HWND window, MSG* message)
{
    if (message->hwnd == InfoBox && message->message == WM_KEYDOWN) {
        if (message->wParam == VK_TAB) {
            SetFocus(GetNextDlgTabItem(window, InfoBox, GetKeyState(VK_SHIFT) < 0));
            return true;
        }
        if (message->wParam == VK_ESCAPE)
            return true;
    }
    return IsDialogMessageA(window, message) != FALSE;
}
