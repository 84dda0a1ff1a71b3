// The main window's two currency lists (Windows only).
#ifndef KELVIX_UI_MAIN_CURRENCY_LISTS_WIN32_H
#define KELVIX_UI_MAIN_CURRENCY_LISTS_WIN32_H

#include <windows.h>

#include "ratedata/files/rate_files_win32.h"

// The main window's two currency lists, as a load of the rate table refills them.
extern const CurrencyListHooks CURRENCY_LISTS;
// CBN_DROPDOWN: the list's drop-down part as wide as its longest name, at
// most as wide as the screen.
void FitDroppedWidth(HWND list);

#endif
