// Process-wide handles every window of Kelvix may need: the module and the
// main window, which owns the others.
#ifndef KELVIX_UI_HANDLES_WIN32_H
#define KELVIX_UI_HANDLES_WIN32_H

#include <windows.h>

extern HINSTANCE ModuleInstance;
extern HWND MainWindow;

#endif
