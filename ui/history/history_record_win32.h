// The rate history window's record (Windows only): everything the window,
// its chart and its requests keep. Made when the window is created, handed
// to it and to its chart as their creation parameter, kept with each
// (GWLP_USERDATA) and freed when the window is gone.
#ifndef KELVIX_UI_HISTORY_RECORD_WIN32_H
#define KELVIX_UI_HISTORY_RECORD_WIN32_H

#include <windows.h>

#include "ui/history/history_view.h"
#include "ui/history/request_sequence.h"

struct HistoryWindowRecord {
    HWND owner = nullptr;  // the main window: the answers arrive there
    HWND window = nullptr;
    HWND chart = nullptr;
    HWND retry = nullptr;
    HFONT font = nullptr;
    UINT dpi = USER_DEFAULT_SCREEN_DPI;
    HWND returnFocusTo = nullptr;  // had the focus when the window was last deactivated
    bool subjectCheckPosted = false;
    ui::HistorySubject subject;  // as the main window last handed it
    ui::HistoryView view;        // what the window shows
    ui::RequestSequence requests;
    HistoryPoint points[ui::HISTORY_POINT_CAPACITY];  // the view's
};

#endif
