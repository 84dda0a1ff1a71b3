// A window opened beside another on its monitor's work area (Windows only);
// the arithmetic is in beside.h.
#ifndef KELVIX_UI_BESIDE_WIN32_H
#define KELVIX_UI_BESIDE_WIN32_H

#include <windows.h>

// The screen rectangle for a window of the wanted size beside reference,
// made no smaller than smallest to find room (ui::PlaceBeside).
RECT PlaceBesideWindow(HWND reference, SIZE wanted, SIZE smallest);

#endif
