// The window class every top-level window of Kelvix starts from (Windows only).
#ifndef KELVIX_UI_WINDOW_CLASS_WIN32_H
#define KELVIX_UI_WINDOW_CLASS_WIN32_H

#include <windows.h>

// A class named name for procedure in instance, with the program's icon,
// the arrow cursor and the dialog background; the caller adds a style or a
// menu and registers it.
WNDCLASSEXA KelvixWindowClass(HINSTANCE instance, const char* name, WNDPROC procedure);

#endif
