// The display's DPI as Windows reports it. The per-monitor functions of
// Windows 10 are looked up at run time, so Kelvix still starts on systems
// without them (down to Windows 2000), where the system's DPI serves.
#ifndef KELVIX_UI_DPI_WIN32_H
#define KELVIX_UI_DPI_WIN32_H

#include <windows.h>

// The DPI every window of the session was made for (LOGPIXELSY of the screen).
UINT SystemDpi();
// The DPI of the monitor window is on, where the system tells it per window;
// the system's DPI elsewhere.
UINT WindowDpi(HWND window);
// A system metric (GetSystemMetrics index) at dpi.
int MetricForDpi(int index, UINT dpi);

#endif
