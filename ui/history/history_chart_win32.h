// The chart of the rate history window (Windows only): a control drawn from
// the window's record, which it is given as its creation parameter.
#ifndef KELVIX_UI_HISTORY_CHART_WIN32_H
#define KELVIX_UI_HISTORY_CHART_WIN32_H

#include <windows.h>

constexpr char HISTORY_CHART_CLASS[] = "KelvixHistoryChart";

void RegisterHistoryChart(HINSTANCE instance);

#endif
