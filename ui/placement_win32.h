// Window placement on the screen (Windows only); the arithmetic is in
// placement.h.
#ifndef KELVIX_UI_PLACEMENT_WIN32_H
#define KELVIX_UI_PLACEMENT_WIN32_H

#include <windows.h>

// Centres window over reference, kept on the screen.
void CenterWindow(HWND window, HWND reference);

#endif
