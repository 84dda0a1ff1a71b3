// Definitions of the main window's own handles.
#include "ui/main/main_handles_win32.h"

HFONT UiFont = nullptr;
UINT UiDpi = USER_DEFAULT_SCREEN_DPI;
WORD FocusedAmountId = 0;

HWND DomesticList = nullptr;
HWND ForeignList = nullptr;
HWND DomesticAmountBox = nullptr;
HWND ForeignAmountBox = nullptr;
HWND InfoBox = nullptr;
