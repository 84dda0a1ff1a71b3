// The main window laid out for a DPI: its size, its controls' places and the
// font, at creation and again when Windows moves it to a monitor of another
// DPI (WM_DPICHANGED, per-monitor awareness).
#include "ui/main/scaling_win32.h"

#include "ui/dpi_win32.h"
#include "ui/font_win32.h"
#include "ui/layout.h"
#include "ui/main/controls_win32.h"
#include "ui/main/main_handles_win32.h"

SIZE MainWindowSize(UINT dpi)
{
    return SIZE{ui::ScaleForDpi(ui::MAIN_WINDOW_WIDTH, dpi), ui::ScaleForDpi(ui::MAIN_WINDOW_HEIGHT, dpi)};
}

void FitMainWindowToDpi(HWND window, UINT dpi)
{
    const SIZE size = MainWindowSize(dpi);
    RECT frame;
    if (GetWindowRect(window, &frame) && frame.right - frame.left == size.cx && frame.bottom - frame.top == size.cy)
        return;
    SetWindowPos(window, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void RescaleMainWindow(HWND window, UINT dpi, const RECT& suggested)
{
    HFONT font = CreateUiFont(dpi);
    ApplyFontToControls(window, font);
    DeleteObject(UiFont);
    UiFont = font;
    UiDpi = dpi;
    LayOutControls(dpi);
    SetWindowPos(window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}
