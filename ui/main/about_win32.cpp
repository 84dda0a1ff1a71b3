// The About box: centred over the main window, closed by OK, Enter or Escape.
#include "ui/main/about_win32.h"

#include "ui/placement_win32.h"

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG: CenterWindow(dialog, GetParent(dialog)); return TRUE;
    case WM_COMMAND:
        if (wParam != IDOK && wParam != IDCANCEL)
            return FALSE;
        EndDialog(dialog, 1);
        return TRUE;
    }
    return FALSE;
}
