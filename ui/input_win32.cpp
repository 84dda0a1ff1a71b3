// The main window's keyboard and mouse beyond what the controls do alone.
// Keyboard: the dialog keys of IsDialogMessageA (Tab and Shift+Tab between
// the controls, the arrows in the lists), except in the information box: a
// multi-line edit keeps Tab for itself and, in a dialog, takes Escape as
// "close"; there Tab moves on and Escape does nothing, as elsewhere.
// Mouse: an amount box that gets the focus selects its whole text, so what
// is typed replaces it; after a click the edit itself has just placed the
// caret, so the selection is made again when the button is released, unless
// the user dragged over part of the text.
#include "ui/handles_win32.h"
#include "ui/ui_win32.h"

namespace {

// The amount box that a button press has just given the focus.
HWND SelectOnRelease = nullptr;

void SelectAllAfterClick(const MSG& message)
{
    if (message.message != WM_LBUTTONUP || message.hwnd != SelectOnRelease)
        return;
    SelectOnRelease = nullptr;
    DWORD start = 0;
    DWORD end = 0;
    SendMessageA(message.hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    if (start == end)
        SendMessageA(message.hwnd, EM_SETSEL, 0, -1);
}

}  // namespace

void OnAmountBoxFocus(HWND box)
{
    // Posted: a click places the caret after this notification.
    PostMessageA(box, EM_SETSEL, 0, -1);
    SelectOnRelease = GetKeyState(VK_LBUTTON) < 0 ? box : nullptr;
}

bool DispatchDialogMessage(HWND window, MSG* message)
{
    if (message->hwnd == InfoBox && message->message == WM_KEYDOWN) {
        if (message->wParam == VK_TAB) {
            SetFocus(GetNextDlgTabItem(window, InfoBox, GetKeyState(VK_SHIFT) < 0));
            return true;
        }
        if (message->wParam == VK_ESCAPE)
            return true;
    }
    if (!IsDialogMessageA(window, message))
        return false;
    SelectAllAfterClick(*message);
    return true;
}
