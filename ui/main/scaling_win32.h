// The main window laid out for a DPI (Windows only).
#ifndef KELVIX_UI_MAIN_SCALING_WIN32_H
#define KELVIX_UI_MAIN_SCALING_WIN32_H

#include <windows.h>

// The main window's size at dpi (470 x 330 at 96 DPI).
SIZE MainWindowSize(UINT dpi);
// Gives window that size, keeping its place.
void FitMainWindowToDpi(HWND window, UINT dpi);
// WM_DPICHANGED: a new font, the controls placed and the window moved to the
// rectangle Windows suggests, all for dpi.
void RescaleMainWindow(HWND window, UINT dpi, const RECT& suggested);

#endif
