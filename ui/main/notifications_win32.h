// The main window's routing of its controls' notifications (Windows only).
#ifndef KELVIX_UI_MAIN_NOTIFICATIONS_WIN32_H
#define KELVIX_UI_MAIN_NOTIFICATIONS_WIN32_H

#include <windows.h>

#include "conversion/conversion_win32.h"

// A control's notification (WM_COMMAND with the control in lParam); always 0.
LRESULT OnControlNotification(WPARAM wParam, LPARAM lParam);
// The main window's amount and information boxes, as the conversion writes them.
ConversionControls MainConversionControls();

#endif
