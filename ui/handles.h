// Process-wide window handles shared by the frame, the controls, the rate
// data edge and the conversion edge (Windows only).
#ifndef KELVIX_UI_HANDLES_H
#define KELVIX_UI_HANDLES_H

#include <windows.h>

extern HINSTANCE ModuleInstance;
extern HWND MainWindow;
extern HFONT UiFont;
extern WORD FocusedAmountId;  // id of the amount box being typed in, 0 for none

extern HWND DomesticList;
extern HWND ForeignList;
extern HWND DomesticAmountBox;
extern HWND ForeignAmountBox;
extern HWND InfoBox;

#endif
