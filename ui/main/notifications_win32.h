// The main window's routing of its controls' notifications (Windows only).
#ifndef KELVIX_UI_MAIN_NOTIFICATIONS_WIN32_H
#define KELVIX_UI_MAIN_NOTIFICATIONS_WIN32_H

#include <windows.h>

#include "conversion/conversion_win32.h"
#include "ui/history/history_view.h"

// A control's notification (WM_COMMAND with the control in lParam); always 0.
LRESULT OnControlNotification(WPARAM wParam, LPARAM lParam);
// The main window's amount and information boxes, as the conversion writes them.
ConversionControls MainConversionControls();
// What the rate history window is handed: the pair when it has a rate, the
// domestic amount and the decimals; handed after every change of them.
ui::HistorySubject MainHistorySubject();
void HandSubjectToHistory();
// Where the two amount boxes are on the screen (both in one rectangle).
RECT MainAmountBoxes();

#endif
