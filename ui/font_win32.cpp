// The font of Kelvix's windows: a copy of the stock GUI font for a window's
// DPI, and handing it to a window's controls.
#include "ui/font_win32.h"

#include "ui/dpi_win32.h"

// A copy of the stock GUI font, which is made for the system's DPI: its size
// follows the window's DPI where that differs (a monitor of its own).
HFONT CreateUiFont(UINT dpi)
{
    LOGFONTA description = {};
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof description, &description);
    const UINT system = SystemDpi();
    if (dpi != system) {
        description.lfHeight = MulDiv(description.lfHeight, dpi, system);
        description.lfWidth = MulDiv(description.lfWidth, dpi, system);
    }
    return CreateFontIndirectA(&description);
}

void ApplyFontToControls(HWND window, HFONT font)
{
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}
