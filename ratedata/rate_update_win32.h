// Win32 edge of the download: HTTP fetch, quote download, the update and the
// start-up data check with their message boxes.
#ifndef KELVIX_RATE_UPDATE_WIN32_H
#define KELVIX_RATE_UPDATE_WIN32_H

#include <windows.h>

#include <cstdint>

// Fetches url into buffer (capacity in *size, keeps one byte for the NUL);
// on success *size is the number of bytes received. Nonzero on success.
uint32_t HttpFetch(const char* url, char* buffer, uint32_t* size, const char* agent);

// Downloads the currency page and all quotes and replaces the data files.
uint32_t UpdateRates();

// At window creation: records MainWindow, makes the data folder, loads the
// table or offers the download.
void StartupDataCheck(HWND window);

// Menu command "Update Exchange Rate": confirmation, download, result box.
uint32_t ConfirmAndUpdateRates(HWND window);

#endif
