// What the history window's three parts share (Windows only): the window,
// its chart and Try Again button, its font and DPI, and the view they show.
#ifndef KELVIX_UI_HISTORY_WINDOW_WIN32_H
#define KELVIX_UI_HISTORY_WINDOW_WIN32_H

#include <windows.h>

#include "ui/history/history_view.h"

extern HWND HistoryWindow;  // null while it is closed
extern HWND HistoryChart;
extern HWND RetryButton;
extern HFONT HistoryFont;
extern UINT HistoryDpi;
extern ui::HistoryView HistoryState;

// history_window_win32.cpp: the window.
// Creates the window for pair, owned by owner, beside it; false when it
// could not be made.
bool CreateHistoryWindow(HWND owner, const HistoryPair& pair);
// The chart's summary text, the Try Again button and the chart redrawn
// after any change of HistoryState.
void ShowHistoryState();

// history_chart_win32.cpp: the chart control, drawn from HistoryState.
void RegisterHistoryChart(HINSTANCE instance);
constexpr char HISTORY_CHART_CLASS[] = "KelvixHistoryChart";

// history_requests_win32.cpp: the requests and the pair followed.
// Posted to the window after the main window's pair changed, once for any
// number of changes in one go (an update's reload empties and refills the
// lists, and the same pair comes back: nothing is asked again then).
constexpr UINT WM_HISTORY_PAIR = WM_APP + 2;
extern bool HistoryPairCheckPosted;
// WM_HISTORY_PAIR: the window turns to the main window's pair, if it is
// another.
void FollowSelectedPair();
// Asks for the history of HistoryState's pair and days; the state says it
// is loading until the answer is shown.
void RequestHistory();
// The main window's pair when it has a rate; no history pair otherwise.
HistoryPair SelectedHistoryPair();

#endif
