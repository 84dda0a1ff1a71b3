// The rate history window as the rest of Kelvix sees it (Windows only): the
// menu command that opens it, the main window's pair it follows, and the
// answers of its requests, which arrive at the main window.
#ifndef KELVIX_UI_HISTORY_WIN32_H
#define KELVIX_UI_HISTORY_WIN32_H

#include <windows.h>

// Posted to the main window when a history request has ended; lParam is its
// HistoryJob. The main window lives for the whole run, so no answer is lost
// with a window closed meanwhile.
constexpr UINT WM_HISTORY_FETCHED = WM_APP + 1;

// Menu command "Rate History...": opens the window for the main window's
// pair, or brings the open one to the front. Nothing without a pair that
// has a rate.
void OpenRateHistory(HWND owner);

// After every change of the main window's pair (a selection, the lists
// refilled): the command's menu item is enabled only for a pair with a rate,
// and an open window turns to the new pair.
void OnSelectedPairChanged();

// WM_HISTORY_FETCHED: the answer is shown if the window still waits for it.
LRESULT OnHistoryFetched(LPARAM job);

// The loop's handling of a message for the history window or its controls:
// the dialog keys (Tab, the arrows, Escape closes). True when the message
// was the window's (and has been dispatched).
bool DispatchHistoryMessage(MSG* message);

#endif
