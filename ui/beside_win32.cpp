// PlaceBesideWindow: the reference's rectangle and its monitor's work area
// handed to the placement arithmetic.
#include "ui/beside_win32.h"

#include "ui/beside.h"

RECT PlaceBesideWindow(HWND reference, SIZE wanted, SIZE smallest)
{
    RECT around = {};
    // Screen coordinates, which is the system that rcWork uses.
    GetWindowRect(reference, &around);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    // When the monitor's information cannot be read, the primary monitor's work area from
    // SystemParametersInfo is used instead.
    if (!GetMonitorInfoA(MonitorFromWindow(reference, MONITOR_DEFAULTTONEAREST), &monitor))
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &monitor.rcWork, 0);
    const RECT& area = monitor.rcWork;
    // RECT and ui::Rect list their fields in the same order (left, top, right, bottom), so they
    // are copied field by field.
    const ui::Rect place = ui::PlaceBeside({around.left, around.top, around.right, around.bottom}, wanted.cx,
                                           wanted.cy, smallest.cx, smallest.cy,
                                           {area.left, area.top, area.right, area.bottom});
    return RECT{place.left, place.top, place.right, place.bottom};
}
