// The chart of the rate history window (Windows only): a control drawn from
// the window's record, which it is given as its creation parameter. The
// mouse over it, or Left, Right, Page Up, Page Down, Home and End while it
// has the focus, mark a day for the readout.
#ifndef KELVIX_UI_HISTORY_CHART_WIN32_H
#define KELVIX_UI_HISTORY_CHART_WIN32_H

#include <windows.h>

#include "ui/history/history_record_win32.h"

constexpr char HISTORY_CHART_CLASS[] = "KelvixHistoryChart";

void RegisterHistoryChart(HINSTANCE instance);

// After any change of what the chart shows (the view, its font): its
// summary text set and the chart drawn again.
void ShowChart(HistoryWindowRecord& record);

// After a change of the readout alone (the marked day, the main window's
// amount or decimals): its summary text set and the readout drawn again.
void ShowReadout(HistoryWindowRecord& record);

#endif
