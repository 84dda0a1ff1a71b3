// The main window's geometry at 96 DPI and its scaling to the display's DPI
// (portable): every size and position is the 96-DPI figure times DPI / 96.
#ifndef KELVIX_UI_LAYOUT_H
#define KELVIX_UI_LAYOUT_H

#include <cstdint>

namespace ui {

constexpr uint32_t BASE_DPI = 96;
constexpr int32_t MAIN_WINDOW_WIDTH = 470;
constexpr int32_t MAIN_WINDOW_HEIGHT = 330;

// A control's place in the client area, in pixels.
struct ControlPlace {
    int32_t x, y, width, height;
    bool operator==(const ControlPlace&) const = default;
};

// value x dpi / 96, rounded half away from zero (as MulDiv rounds).
int32_t ScaleForDpi(int32_t value, uint32_t dpi);
ControlPlace ScalePlace(const ControlPlace& place, uint32_t dpi);

}  // namespace ui

#endif
