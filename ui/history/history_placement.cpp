// The history window's place: the four sides of the converter in turn at
// the window's size, then the largest space beside the converter, then
// beside its amount boxes, at a size the window may take.
#include "ui/history/history_placement.h"

#include <initializer_list>

namespace ui {
namespace {

// start moved into [areaStart, areaEnd - size] (to areaStart when larger).
int32_t Level(int32_t start, int32_t size, int32_t areaStart, int32_t areaEnd)
{
    if (start + size > areaEnd)
        start = areaEnd - size;
    return start < areaStart ? areaStart : start;
}

int32_t Smaller(int32_t a, int32_t b)
{
    return a < b ? a : b;
}

Box At(int32_t left, int32_t top, int32_t width, int32_t height)
{
    return Box{left, top, left + width, top + height};
}

// The window (width x height, its place level with the converter: top for
// the sides, left above and below) right of, below, left of and above
// `around`, each cut to the space the area has on that side.
struct Sides {
    Box boxes[4];
};

Sides Beside(const Box& around, int32_t width, int32_t height, const Box& area, int32_t top, int32_t left)
{
    const int32_t rightWidth = Smaller(width, area.right - around.right);
    const int32_t leftWidth = Smaller(width, around.left - area.left);
    const int32_t belowHeight = Smaller(height, area.bottom - around.bottom);
    const int32_t aboveHeight = Smaller(height, around.top - area.top);
    return Sides{{At(around.right, top, rightWidth, height), At(left, around.bottom, width, belowHeight),
                  At(around.left - leftWidth, top, leftWidth, height),
                  At(left, around.top - aboveHeight, width, aboveHeight)}};
}

// The largest side no smaller than the window's smallest size (the first
// of equals); null when there is none.
const Box* Largest(const Sides& sides, const WindowSizes& sizes)
{
    const Box* best = nullptr;
    int64_t bestSize = 0;
    for (const Box& side : sides.boxes) {
        const int32_t w = side.right - side.left;
        const int32_t h = side.bottom - side.top;
        const int64_t size = static_cast<int64_t>(w) * h;
        if (w >= sizes.smallestWidth && h >= sizes.smallestHeight && size > bestSize) {
            best = &side;
            bestSize = size;
        }
    }
    return best;
}

}  // namespace

bool Intersect(const Box& a, const Box& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

Box PlaceHistoryWindow(const Box& converter, const Box& keep, const WindowSizes& sizes, const Box& area)
{
    const int32_t width = Smaller(sizes.width, area.right - area.left);
    const int32_t height = Smaller(sizes.height, area.bottom - area.top);
    const int32_t top = Level(converter.top, height, area.top, area.bottom);
    const int32_t left = Level(converter.left, width, area.left, area.right);
    if (converter.right + width <= area.right)
        return At(converter.right, top, width, height);
    if (converter.bottom + height <= area.bottom)
        return At(left, converter.bottom, width, height);
    if (converter.left - width >= area.left)
        return At(converter.left - width, top, width, height);
    if (converter.top - height >= area.top)
        return At(left, converter.top - height, width, height);
    for (const Box* around : {&converter, &keep}) {
        const Sides sides = Beside(*around, width, height, area, top, left);
        if (const Box* best = Largest(sides, sizes))
            return *best;
    }
    // The area's corner farthest from the boxes.
    const bool right = keep.left + keep.right < area.left + area.right;
    const bool down = keep.top + keep.bottom < area.top + area.bottom;
    return At(right ? area.right - width : area.left, down ? area.bottom - height : area.top, width, height);
}

Box PlaceReadout(int32_t x, int32_t y, int32_t clear, int32_t width, int32_t height, const Box& area)
{
    const int32_t top = Level(area.top, height, area.top, area.bottom);
    if (x + clear + width <= area.right)
        return At(x + clear, top, width, height);
    if (x - clear - width >= area.left)
        return At(x - clear - width, top, width, height);
    const int32_t left = Level(x - width / 2, width, area.left, area.right);
    if (y - clear - height >= area.top)
        return At(left, y - clear - height, width, height);
    return At(left, Level(y + clear, height, area.top, area.bottom), width, height);
}

}  // namespace ui
