// The main window's menu, relabelled from the settings (Windows only).
#ifndef KELVIX_UI_MAIN_MENU_WIN32_H
#define KELVIX_UI_MAIN_MENU_WIN32_H

#include <windows.h>

// Relabels the domestic and pair items and sets the decimal check marks.
void RefreshMenu(HWND window);

#endif
