// Win32 edge of the data folder and the two data files.
#ifndef KELVIX_RATE_FILES_WIN32_H
#define KELVIX_RATE_FILES_WIN32_H

#include <windows.h>

#include <cstdint>

#include "ratedata/files/currency_option.h"
#include "ratedata/files/rate_table.h"

// %APPDATA%\Morvane\Kelvix once MakeDataDirectory has succeeded; empty before.
extern char DataDirectory[MAX_PATH];
// True once the start-up load has made the data folder: without it an update
// has nowhere to write.
extern bool DataDirectoryReady;

uint32_t MakeDataDirectory(char* path, const char* maker, const char* product);
uint32_t WriteCurrencyFile(const char* directory, const char* fileName, const CurrencyOption* listTop, uint32_t count);

// The currency lists a load refills, as the window that owns them hands them
// over: emptied once, then one call per currency name in table order.
struct CurrencyListHooks {
    void* context;
    void (*resetLists)(void* context);
    void (*addName)(void* context, const char* name);
};

// Reads currency.dat and rate.dat from DataDirectory into RateTable and refills
// the lists. Nonzero on success.
uint32_t LoadRateTable(const CurrencyListHooks& lists);
void ReleaseRateTable();

// What the start-up load found.
enum class StartupData : uint32_t {
    LOADED,      // the data files are in the table and the lists
    NO_FOLDER,   // the data folder could not be made: nothing was read
    NOT_LOADED,  // no whole pair of data files that loads (missing, cut, mixed)
};

// Once, while the main window is created: makes the data folder in
// DataDirectory, finishes or undoes a replacement of the data files that a
// crash stopped, and loads the table into lists. Shows nothing.
StartupData LoadStartupData(const CurrencyListHooks& lists);

// Nonzero when the two named files in directory would load completely (same
// parse as LoadRateTable: right line count, the dollar present). Touches no
// list and no table; used to check a download before it replaces the data.
uint32_t CheckRateFiles(const char* directory, const char* currencyFileName, const char* rateFileName);
// CheckRateFiles with the checks of a download (CheckDownloadedWorkArea):
// every line names its currency's symbol, and some rate is positive.
uint32_t CheckDownloadedFiles(const char* directory, const char* currencyFileName, const char* rateFileName);

#endif
