// The About box (Windows only).
#ifndef KELVIX_UI_MAIN_ABOUT_WIN32_H
#define KELVIX_UI_MAIN_ABOUT_WIN32_H

#include <windows.h>

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

#endif
