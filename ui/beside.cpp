// A window placed beside another on the work area.
#include "ui/beside.h"

#include <initializer_list>

namespace ui {
namespace {

int32_t Smaller(int32_t a, int32_t b)
{
    return a < b ? a : b;
}

// start, moved into [low, high - size] as far as it goes (low wins).
int32_t Within(int32_t start, int32_t size, int32_t low, int32_t high)
{
    // Where the window overruns high it is pulled back to end at high; where it is then before low
    // it starts at low and overruns high instead. Example: start 900, size 200, low 0, high 1000
    // gives 800, while size 1200 gives -200, which becomes 0.
    if (start + size > high)
        start = high - size;
    return start < low ? low : start;
}

// The values index room in PlaceBeside, so their order must match the order of that array.
enum Side { RIGHT, BELOW, LEFT, ABOVE };

// The window on one side of the reference, of the given size, pushed into
// the area along that side.
Rect OnSide(Side side, const Rect& reference, int32_t width, int32_t height, const Rect& area)
{
    // Only one of these is used per side: y keeps a window on the right or left level with the
    // reference, and x does the same for one below or above. The other coordinate touches the
    // reference's edge and is not pulled into the area here.
    const int32_t x = Within(reference.left, width, area.left, area.right);
    const int32_t y = Within(reference.top, height, area.top, area.bottom);
    switch (side) {
    case RIGHT: return {reference.right, y, reference.right + width, y + height};
    case BELOW: return {x, reference.bottom, x + width, reference.bottom + height};
    case LEFT: return {reference.left - width, y, reference.left, y + height};
    default: return {x, reference.top - height, x + width, reference.top};
    }
}

int64_t Overlap(const Rect& a, const Rect& b)
{
    // A negative width or height means the rectangles do not meet, and the product is then taken
    // as 0.
    const int64_t width = Smaller(a.right, b.right) - (a.left > b.left ? a.left : b.left);
    const int64_t height = Smaller(a.bottom, b.bottom) - (a.top > b.top ? a.top : b.top);
    return width > 0 && height > 0 ? width * height : 0;
}

}  // namespace

Rect PlaceBeside(const Rect& reference, int32_t width, int32_t height, int32_t smallestWidth, int32_t smallestHeight,
                 const Rect& area)
{
    const int32_t areaWidth = area.right - area.left;
    const int32_t areaHeight = area.bottom - area.top;
    // Free space between each reference edge and the area's edge, in Side order; it can be
    // negative when the reference sticks out of the area.
    const int32_t room[] = {area.right - reference.right, area.bottom - reference.bottom, reference.left - area.left,
                            reference.top - area.top};
    for (Side side : {RIGHT, BELOW, LEFT, ABOVE}) {
        const bool across = side == RIGHT || side == LEFT;  // the room is a width
        const int32_t roomWidth = across ? room[side] : areaWidth;
        const int32_t roomHeight = across ? areaHeight : room[side];
        // Example: reference {100,100,500,400}, area {0,0,1000,800}, wanted 600x300, smallest
        // 300x200: room right is 500, so the window is 500x300, with y = 100, giving
        // {500,100,1000,400}.
        if (roomWidth >= smallestWidth && roomHeight >= smallestHeight)
            return OnSide(side, reference, Smaller(width, roomWidth), Smaller(height, roomHeight), area);
    }
    const int32_t fitWidth = Smaller(smallestWidth, areaWidth);
    const int32_t fitHeight = Smaller(smallestHeight, areaHeight);
    Rect best = {};
    int64_t least = -1;
    for (Side side : {RIGHT, BELOW, LEFT, ABOVE}) {
        Rect place = OnSide(side, reference, fitWidth, fitHeight, area);
        // OnSide can leave the window partly outside the area, so both coordinates are pulled in
        // here, even where that puts it over the reference.
        const int32_t x = Within(place.left, fitWidth, area.left, area.right);
        const int32_t y = Within(place.top, fitHeight, area.top, area.bottom);
        place = {x, y, x + fitWidth, y + fitHeight};
        const int64_t covered = Overlap(place, reference);
        // The strict comparison keeps the earliest side in RIGHT, BELOW, LEFT, ABOVE order when
        // two sides cover the same amount.
        if (least < 0 || covered < least) {
            best = place;
            least = covered;
        }
    }
    return best;
}

}  // namespace ui
