// Scaling of the 96-DPI geometry to another DPI.
#include "ui/layout.h"

namespace ui {

int32_t ScaleForDpi(int32_t value, uint32_t dpi)
{
    // 64 bits, so value times dpi cannot overflow.
    const int64_t product = static_cast<int64_t>(value) * dpi;
    const int64_t half = BASE_DPI / 2;
    // Adding or subtracting half before the truncating division rounds away from zero: 5 at 144
    // DPI gives (720 + 48) / 96 = 8.
    return static_cast<int32_t>(product >= 0 ? (product + half) / BASE_DPI : (product - half) / BASE_DPI);
}

ControlPlace ScalePlace(const ControlPlace& place, uint32_t dpi)
{
    return {ScaleForDpi(place.x, dpi), ScaleForDpi(place.y, dpi), ScaleForDpi(place.width, dpi),
            ScaleForDpi(place.height, dpi)};
}

}  // namespace ui
