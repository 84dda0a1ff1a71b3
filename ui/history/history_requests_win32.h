// The history window's requests (Windows only): sent one at a time on a
// thread of their own (history_fetch_win32.h), the answer posted to the
// owner and handed on to the window that asked.
#ifndef KELVIX_UI_HISTORY_REQUESTS_WIN32_H
#define KELVIX_UI_HISTORY_REQUESTS_WIN32_H

#include <windows.h>

#include "ratedata/history/history_fetch_win32.h"
#include "ui/history/history_record_win32.h"

// Sent by the owner to the window that asked: lParam is the HistoryJob,
// which the window ends.
constexpr UINT WM_HISTORY_ANSWER = WM_APP + 3;

// Asks for the history of the view's pair and range; the view says it is
// loading until the answer is taken (or at once what went wrong when the
// request cannot even start).
void RequestHistory(HistoryWindowRecord& record);

// No answer out is to be shown any more, and none waits (no pair).
void DropHistoryRequests(HistoryWindowRecord& record);

// WM_HISTORY_ANSWER: the answer read into the view when it is the newest
// asked for, the newest sent when it waited; the job is ended.
void TakeHistoryAnswer(HistoryWindowRecord& record, HistoryJob* job);

#endif
