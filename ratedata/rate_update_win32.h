// Win32 edge of the download: HTTP fetch, quote download, the update and the
// start-up data check with their message boxes.
#ifndef KELVIX_RATE_UPDATE_WIN32_H
#define KELVIX_RATE_UPDATE_WIN32_H

#include <windows.h>

#include <cstdint>

#include "ratedata/data_pair.h"
#include "ratedata/quote_urls.h"
#include "ratedata/rate_files_win32.h"

// The user agent of every request.
constexpr char USER_AGENT[] = "Java1.3.1";

// Time-outs set on every internet session: a server that accepts and then
// stays silent ends the request instead of freezing the window.
constexpr uint32_t INTERNET_CONNECT_TIMEOUT_MS = 30000;
constexpr uint32_t INTERNET_SEND_TIMEOUT_MS = 30000;
constexpr uint32_t INTERNET_RECEIVE_TIMEOUT_MS = 30000;
// The longest a request may take from connecting to its last byte: a server
// that drips its answer, each byte within the receive time-out, ends too.
constexpr uint32_t INTERNET_REQUEST_DEADLINE_MS = 60000;

struct InternetTimeouts {
    uint32_t connectMs;
    uint32_t sendMs;
    uint32_t receiveMs;
    uint32_t deadlineMs = INTERNET_REQUEST_DEADLINE_MS;
};
constexpr InternetTimeouts INTERNET_TIMEOUTS = {INTERNET_CONNECT_TIMEOUT_MS, INTERNET_SEND_TIMEOUT_MS,
                                                INTERNET_RECEIVE_TIMEOUT_MS, INTERNET_REQUEST_DEADLINE_MS};

// Fetches url into buffer (capacity in *size, keeps one byte for the NUL);
// on success *size is the number of bytes received. Nonzero on success.
uint32_t HttpFetch(const char* url, char* buffer, uint32_t* size, const char* agent);

// HttpFetch with the session's time-outs given (tests shorten them).
uint32_t HttpFetchWithTimeouts(const char* url, char* buffer, uint32_t* size, const char* agent,
                               const InternetTimeouts& timeouts);

// Fetches every URL of table in order into buffer (room bytes) and writes the
// bodies one after the other to directory\fileName (emptied first).
// Nonzero when every response was received and written.
uint32_t DownloadQuotes(const char* directory, const char* fileName, QuoteUrlTable table, char* buffer,
                        uint32_t room, const InternetTimeouts& timeouts);

// The whole download into directory: page, extraction, both files under the
// new names, check, then replacement of currency.dat and rate.dat
// (ReplaceDataPair). On any failure the former pair is left as it was.
uint32_t UpdateRatesInFolder(const char* directory, const InternetTimeouts& timeouts);

// Downloads the currency page and all quotes and replaces the data files in
// DataDirectory. Fails when the start-up check could not make the folder.
uint32_t UpdateRates();

// At window creation: makes the data folder, loads the table into lists or
// offers the download (its message boxes owned by window).
void StartupDataCheck(HWND window, const CurrencyListHooks& lists);

// Menu command "Update Exchange Rate": confirmation, download, result box.
uint32_t ConfirmAndUpdateRates(HWND window);

#endif
