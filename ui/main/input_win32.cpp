// The main window's keyboard and mouse beyond what the controls do alone.
// Keyboard: the dialog keys of IsDialogMessageA (Tab and Shift+Tab between
// the controls, the arrows in the lists), except in the information box: a
// multi-line edit keeps Tab for itself and, in a dialog, takes Escape as
// "close"; there Tab moves on and Escape does nothing, as elsewhere.
// Mouse: a click into an amount box that shows a text the program wrote (the
// start "0", a converted amount) selects that whole text, whether or not the
// box had the focus, so what is typed replaces it; a click into the user's
// own typing places the caret as usual. The edit places the caret itself
// when the button goes down, so the selection is made when it is released,
// unless the user dragged over part of the text.
#include "ui/main/input_win32.h"

#include "ui/main/main_handles_win32.h"

namespace {

// The amount box whose program-written text the button press went into.
HWND SelectOnRelease = nullptr;

bool IsAmountBox(HWND window)
{
    return window && (window == DomesticAmountBox || window == ForeignAmountBox);
}

// The edit's modified flag is set by the user's typing and cleared by every
// text the program sets.
bool ShowsProgramText(HWND box)
{
    return SendMessageA(box, EM_GETMODIFY, 0, 0) == 0;
}

void NoteButtonPress(const MSG& message)
{
    if (message.message == WM_LBUTTONDOWN)
        SelectOnRelease = IsAmountBox(message.hwnd) && ShowsProgramText(message.hwnd) ? message.hwnd : nullptr;
}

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
    // A click decides when its button is released; any other way in (Tab,
    // the focus given back after a box) selects the whole text. Posted: the
    // edit handles its focus after this notification.
    if (GetKeyState(VK_LBUTTON) >= 0)
        PostMessageA(box, EM_SETSEL, 0, -1);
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
    NoteButtonPress(*message);
    if (!IsDialogMessageA(window, message))
        return false;
    SelectAllAfterClick(*message);
    return true;
}
