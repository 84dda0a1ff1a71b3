// The rate history window's record (Windows only): everything the window,
// its chart and its requests keep. Made when the window is created, handed
// to it and to its chart as their creation parameter, kept with each
// (GWLP_USERDATA) and freed when the window is gone.
#ifndef KELVIX_UI_HISTORY_RECORD_WIN32_H
#define KELVIX_UI_HISTORY_RECORD_WIN32_H

#include <windows.h>

#include "ui/history/chart_axis.h"
#include "ui/history/history_view.h"
#include "ui/history/request_sequence.h"

// Where the chart drew the series, for the mouse and the readout.
struct PlotPlace {
    bool drawn = false;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    ui::RateAxis axis;
};

struct HistoryWindowRecord {
    HWND owner = nullptr;  // the main window: the answers arrive there
    HWND window = nullptr;
    HWND chart = nullptr;
    HWND retry = nullptr;
    HFONT font = nullptr;
    UINT dpi = USER_DEFAULT_SCREEN_DPI;
    HWND returnFocusTo = nullptr;     // had the focus when the window was last deactivated
    int32_t buttonsWidth = 0;         // the row of buttons, from the client area's left edge
    bool subjectCheckPosted = false;  // the view turns to the subject's pair
    ui::HistoryView view;             // what the window shows, and the subject
    ui::RequestSequence requests;
    HBITMAP chartImage = nullptr;  // the chart without the readout (a DIB section)
    uint32_t* imagePixels = nullptr;
    bool imageDrawn = false;       // the image shows the view
    HBITMAP frameImage = nullptr;  // where the image and the readout are put together
    PlotPlace plot;
    LPARAM pointer = -1;                              // where the pointer last moved over the chart
    HistoryPoint points[ui::HISTORY_POINT_CAPACITY];  // the view's
    ui::PlotPoint line[ui::HISTORY_POINT_CAPACITY];   // their line on the chart
};

#endif
