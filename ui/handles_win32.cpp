// Definitions of the process-wide handles.
#include "ui/handles_win32.h"

HINSTANCE ModuleInstance = nullptr;
HWND MainWindow = nullptr;
