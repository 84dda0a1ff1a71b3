// A window opened beside the converter on its monitor's work area (Windows
// only); the arithmetic is in beside.h.
#ifndef KELVIX_UI_BESIDE_WIN32_H
#define KELVIX_UI_BESIDE_WIN32_H

#include <windows.h>

// The screen rectangle for a window of the wanted size beside owner, clear
// of keep (the owner's amount boxes, on the screen) where it cannot be
// clear of the owner, made no smaller than smallest (ui::PlaceBeside).
RECT PlaceBesideWindow(HWND owner, const RECT& keep, SIZE wanted, SIZE smallest);

#endif
