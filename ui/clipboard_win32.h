// Text handed to the clipboard by the windows' copy commands (Windows only).
#ifndef KELVIX_UI_CLIPBOARD_WIN32_H
#define KELVIX_UI_CLIPBOARD_WIN32_H

#include <windows.h>

// Puts block (movable memory holding NUL-ended text) on the clipboard as
// CF_TEXT for owner; the clipboard then owns it. Another program holding
// the clipboard open a moment is waited for briefly; where the clipboard
// cannot be had, block is freed and the user hears a beep. False then.
bool PutTextOnClipboard(HWND owner, HGLOBAL block);

#endif
