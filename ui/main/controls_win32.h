// The main window's ten child controls (Windows only).
#ifndef KELVIX_UI_MAIN_CONTROLS_WIN32_H
#define KELVIX_UI_MAIN_CONTROLS_WIN32_H

#include <windows.h>

// The ten child controls of the main window, in their places at dpi (at 96
// DPI, the pixels of the control table).
void CreateControls(HWND window, UINT dpi);
// Moves the ten controls to their places at dpi.
void LayOutControls(UINT dpi);

#endif
