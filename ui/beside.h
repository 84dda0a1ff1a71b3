// Where a window opens beside another (portable): on the work area, next to
// the reference window and never over it while there is room somewhere.
#ifndef KELVIX_UI_BESIDE_H
#define KELVIX_UI_BESIDE_H

#include <cstdint>

namespace ui {

struct Rect {
    int32_t left, top, right, bottom;
    bool operator==(const Rect&) const = default;
};

// The rectangle of a window of the wanted size (width, height) beside
// reference inside area: right of it, else below, else left, else above,
// on the first side with room for at least the smallest size, made smaller
// (down to that) where the room is less than wanted, and kept level with
// the reference as far as the area allows. Where no side has room, the
// window takes its smallest size (as far as the area holds it) at the place
// of these four, pushed into the area, that covers the least of the
// reference.
Rect PlaceBeside(const Rect& reference, int32_t width, int32_t height, int32_t smallestWidth, int32_t smallestHeight,
                 const Rect& area);

}  // namespace ui

#endif
