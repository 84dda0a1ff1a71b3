// Where the rate history window opens (portable): beside the converter on
// its monitor's work area, never on top of it where there is room, and
// where there is none, never over its two amount boxes if that can be; and
// where the chart's readout stands beside the day it describes.
#ifndef KELVIX_UI_HISTORY_PLACEMENT_H
#define KELVIX_UI_HISTORY_PLACEMENT_H

#include <cstdint>

namespace ui {

// A rectangle of the screen, right and bottom excluded.
struct Box {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Box&) const = default;
};

bool Intersect(const Box& a, const Box& b);

// The window's size and the smallest it may be made.
struct WindowSizes {
    int32_t width, height;
    int32_t smallestWidth, smallestHeight;
};

// The history window's rectangle: at its whole size right of the
// converter, else below, else left, else above it (level with its top or
// left edge, moved into the area). Where none has room: in the largest
// space beside the converter, made smaller as far as its smallest size
// allows; else likewise beside the amount boxes (keep), over the rest of
// the converter. Where even that cannot be: in the area's corner farthest
// from the boxes.
Box PlaceHistoryWindow(const Box& converter, const Box& keep, const WindowSizes& sizes, const Box& area);

// The readout's label (width x height) for the point at x, y: beside it,
// right if there is room, else left, `clear` pixels away from it and at the
// area's top; where neither side has room, above or below it. Always inside
// the area when it fits, and never over the point then.
Box PlaceReadout(int32_t x, int32_t y, int32_t clear, int32_t width, int32_t height, const Box& area);

}  // namespace ui

#endif
