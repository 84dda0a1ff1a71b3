// The font of Kelvix's windows: a copy of the stock GUI font sized for a
// window's DPI (Windows only).
#ifndef KELVIX_UI_FONT_WIN32_H
#define KELVIX_UI_FONT_WIN32_H

#include <windows.h>

// A copy of the stock GUI font, sized for dpi; the caller deletes it.
HFONT CreateUiFont(UINT dpi);
// Sends font to every child of window.
void ApplyFontToControls(HWND window, HFONT font);

#endif
