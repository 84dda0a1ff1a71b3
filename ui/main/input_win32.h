// The main window's keyboard and mouse beyond what its controls do alone
// (Windows only).
#ifndef KELVIX_UI_MAIN_INPUT_WIN32_H
#define KELVIX_UI_MAIN_INPUT_WIN32_H

#include <windows.h>

// The loop's handling of a message for the main window or its controls:
// the dialog keys (Tab, Shift+Tab, arrows...) and the amount boxes' select
// on click. True when the message was dispatched (or used up).
bool DispatchDialogMessage(HWND window, MSG* message);
// EN_SETFOCUS from an amount box: its whole text is selected, unless a
// click brought the focus (then the click decides, see input_win32.cpp).
void OnAmountBoxFocus(HWND box);

#endif
