// Definitions of the process-wide window handles.
#include "ui/handles_win32.h"

HINSTANCE ModuleInstance = nullptr;
HWND MainWindow = nullptr;
HFONT UiFont = nullptr;
UINT UiDpi = USER_DEFAULT_SCREEN_DPI;
WORD FocusedAmountId = 0;

HWND DomesticList = nullptr;
HWND ForeignList = nullptr;
HWND DomesticAmountBox = nullptr;
HWND ForeignAmountBox = nullptr;
HWND InfoBox = nullptr;
