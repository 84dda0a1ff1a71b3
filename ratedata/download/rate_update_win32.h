// Win32 edge of the download: the quote download and the update, each
// reporting its result; the user interface says what it means.
#ifndef KELVIX_RATE_UPDATE_WIN32_H
#define KELVIX_RATE_UPDATE_WIN32_H

#include <cstdint>

#include "ratedata/download/http_fetch_win32.h"
#include "ratedata/download/quote_urls.h"
#include "ratedata/files/data_pair.h"
#include "ratedata/files/rate_files_win32.h"

// Fetches every URL of table in order into buffer (room bytes) and writes the
// bodies one after the other to directory\fileName (emptied first).
// Nonzero when every response was received and written.
uint32_t DownloadQuotes(const char* directory, const char* fileName, QuoteUrlTable table, char* buffer, uint32_t room,
                        const InternetTimeouts& timeouts);

// The whole download into directory: page, extraction, both files under the
// new names, check, then replacement of currency.dat and rate.dat
// (ReplaceDataPair). On any failure the former pair is left as it was.
uint32_t UpdateRatesInFolder(const char* directory, const InternetTimeouts& timeouts);

// Downloads the currency page and all quotes and replaces the data files in
// DataDirectory. Nonzero when both were replaced; fails when the start-up
// load could not make the folder.
uint32_t UpdateRates();

#endif
