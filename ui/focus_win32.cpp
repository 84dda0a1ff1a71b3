// The keyboard focus of a window whose controls take it, kept across
// activations as a dialog keeps it: the control that had it when the window
// was deactivated gets it back when the window is active again.
#include "ui/focus_win32.h"

void RestoreFocus(HWND remembered, HWND fallback)
{
    HWND control = remembered && IsWindowVisible(remembered) ? remembered : fallback;
    if (control)
        SetFocus(control);
}

void KeepFocusAcrossActivation(HWND window, WPARAM wParam, HWND* remembered, HWND fallback)
{
    if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(window, focus))
            *remembered = focus;
    } else if (!HIWORD(wParam)) {
        RestoreFocus(*remembered, fallback);  // not while minimized
    }
}
