// The update's message boxes, owned by the main window (Windows only).
#ifndef KELVIX_UI_MAIN_UPDATE_BOXES_WIN32_H
#define KELVIX_UI_MAIN_UPDATE_BOXES_WIN32_H

#include <windows.h>

#include <cstdint>

#include "ratedata/files/rate_files_win32.h"

// At window creation: the start-up load of the data files into lists and,
// when there are none, the offer of a download and its result box.
void StartupDataCheck(HWND window, const CurrencyListHooks& lists);
// Menu command "Update Exchange Rate": confirmation, download, result box.
// Nonzero when the user confirmed and the download succeeded.
uint32_t ConfirmAndUpdateRates(HWND window);

#endif
