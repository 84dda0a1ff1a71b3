// The keyboard focus of a window whose controls take it, kept across
// activations as a dialog keeps it (Windows only).
#ifndef KELVIX_UI_FOCUS_WIN32_H
#define KELVIX_UI_FOCUS_WIN32_H

#include <windows.h>

// WM_ACTIVATE of window: on deactivation the child that has the focus is
// remembered; on activation (not while minimized) the focus goes back to it,
// or to fallback when there is none (or it is hidden).
void KeepFocusAcrossActivation(HWND window, WPARAM wParam, HWND* remembered, HWND fallback);
void RestoreFocus(HWND remembered, HWND fallback);

#endif
