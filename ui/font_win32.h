// The font of every window's controls (Windows only).
#ifndef KELVIX_UI_FONT_WIN32_H
#define KELVIX_UI_FONT_WIN32_H

#include <windows.h>

// A copy of the stock GUI font, sized for dpi; the caller deletes it.
HFONT CreateUiFont(UINT dpi);
// Sends font to every child of window (its controls).
void ApplyFontToControls(HWND window, HFONT font);

#endif
