// Process-wide window handles of the main window and its controls, shared by
// the frame and the ui; other subsystems are handed what they work on.
#ifndef KELVIX_UI_HANDLES_WIN32_H
#define KELVIX_UI_HANDLES_WIN32_H

#include <windows.h>

extern HINSTANCE ModuleInstance;
extern HWND MainWindow;
extern HFONT UiFont;
extern UINT UiDpi;            // the DPI the controls and UiFont are made for
extern WORD FocusedAmountId;  // id of the amount box being typed in, 0 for none

extern HWND DomesticList;
extern HWND ForeignList;
extern HWND DomesticAmountBox;
extern HWND ForeignAmountBox;
extern HWND InfoBox;

#endif
