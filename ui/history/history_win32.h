// The rate history window as the rest of Kelvix sees it (Windows only): the
// menu command that opens it, what the main window hands it when that
// changes, and the answers of its requests, which arrive at the main window.
#ifndef KELVIX_UI_HISTORY_WIN32_H
#define KELVIX_UI_HISTORY_WIN32_H

#include <windows.h>

#include "ui/history/history_view.h"

// Posted to the main window when a history request has ended; lParam is its
// HistoryJob. The main window lives for the whole run, so no answer is lost
// with a window closed meanwhile.
constexpr UINT WM_HISTORY_FETCHED = WM_APP + 1;

// Menu command "Rate History...": opens the window owned by owner for the
// subject beside owner, clear of keep (its amount boxes, on the screen)
// where that can be; or brings the open one to the front. Nothing without a
// pair.
void OpenRateHistory(HWND owner, const ui::HistorySubject& subject, const RECT& keep);

// After every change of owner's pair, amount or decimals (a selection, the
// lists refilled, typing, a decimal place chosen): the command's menu item
// is enabled only for a pair, and an open window takes the new subject.
void HandHistorySubject(HWND owner, const ui::HistorySubject& subject);

// WM_HISTORY_FETCHED: the answer goes to the window that asked, if it is
// still open; otherwise it is dropped.
LRESULT OnHistoryFetched(LPARAM job);

// The loop's handling of a message for the history window or its controls:
// its keys and the dialog keys (Tab, the arrows, Escape closes). True when
// the message was the window's (and has been dispatched).
bool DispatchHistoryMessage(MSG* message);

#endif
