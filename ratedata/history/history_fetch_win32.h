// A history request run on a thread of its own, so the windows answer while
// it waits for the service: the same fetch as the update (WinINet, https
// with the certificate checked) with a shorter deadline, into memory.
#ifndef KELVIX_HISTORY_FETCH_WIN32_H
#define KELVIX_HISTORY_FETCH_WIN32_H

#include <windows.h>

#include <cstdint>

#include "ratedata/download/http_fetch_win32.h"
#include "ratedata/history/history_request.h"
#include "ratedata/history/history_series.h"

constexpr InternetTimeouts HISTORY_TIMEOUTS = {HISTORY_REQUEST_DEADLINE_MS, HISTORY_REQUEST_DEADLINE_MS,
                                               HISTORY_REQUEST_DEADLINE_MS, HISTORY_REQUEST_DEADLINE_MS};

// One request and, once it has ended, its answer.
struct HistoryJob {
    uint32_t serial;  // the requester's number for it
    char url[HISTORY_URL_CAPACITY];
    HWND requester;  // the window that asked, for the receiver
    HWND notify;
    UINT message;
    uint32_t reached;      // an answer came
    FetchFailure failure;  // why none came
    uint32_t status;       // its HTTP status
    uint32_t size;         // bytes of its body
    // A byte beyond the limit, to tell a longer body, and the NUL.
    char body[HISTORY_BODY_LIMIT + 2];
};

// Fetches url on a new thread; when it has ended, posts message to notify
// with the job in lParam, and the receiver reads it and ends it with
// EndHistoryJob. A job whose message cannot be posted (notify is gone) is
// ended by its thread. 0 when no thread could be started: nothing is posted.
uint32_t StartHistoryFetch(const char (&url)[HISTORY_URL_CAPACITY], uint32_t serial, HWND requester, HWND notify,
                           UINT message);

// Releases a job that was posted.
void EndHistoryJob(HistoryJob* job);

#endif
