// The main window's menu commands (Windows only).
#ifndef KELVIX_UI_MAIN_COMMANDS_WIN32_H
#define KELVIX_UI_MAIN_COMMANDS_WIN32_H

#include <windows.h>

// Menu command id (WM_COMMAND with lParam 0); always 0.
LRESULT OnMenuCommand(HWND window, WORD id);

#endif
