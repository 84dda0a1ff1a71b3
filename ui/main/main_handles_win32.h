// The main window's own handles, shared by the frame and the main window's
// files: its controls, their font and DPI, and the amount box being typed in.
#ifndef KELVIX_UI_MAIN_MAIN_HANDLES_WIN32_H
#define KELVIX_UI_MAIN_MAIN_HANDLES_WIN32_H

#include <windows.h>

extern HFONT UiFont;
extern UINT UiDpi;            // the DPI the controls and UiFont are made for
extern WORD FocusedAmountId;  // id of the amount box being typed in, 0 for none

extern HWND DomesticList;
extern HWND ForeignList;
extern HWND DomesticAmountBox;
extern HWND ForeignAmountBox;
extern HWND InfoBox;

#endif
