// PlaceBesideWindow: the owner's rectangle and its monitor's work area
// handed to the placement arithmetic.
#include "ui/beside_win32.h"

#include "ui/beside.h"

namespace {

ui::Box BoxOf(const RECT& rect)
{
    return ui::Box{rect.left, rect.top, rect.right, rect.bottom};
}

}  // namespace

RECT PlaceBesideWindow(HWND owner, const RECT& keep, SIZE wanted, SIZE smallest)
{
    RECT converter = {};
    GetWindowRect(owner, &converter);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoA(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor))
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &monitor.rcWork, 0);
    const ui::WindowSizes sizes = {wanted.cx, wanted.cy, smallest.cx, smallest.cy};
    const ui::Box place = ui::PlaceBeside(BoxOf(converter), BoxOf(keep), sizes, BoxOf(monitor.rcWork));
    return RECT{place.left, place.top, place.right, place.bottom};
}
