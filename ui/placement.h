// Window placement arithmetic (portable): where CenterWindow puts a window,
// and where the rate history window opens beside the main window.
#ifndef KELVIX_UI_PLACEMENT_H
#define KELVIX_UI_PLACEMENT_H

#include <cstdint>

namespace ui {

// One axis of the centring: the window's new left (or top) edge, given the
// reference's edge and size, the window's size and the full-screen size.
// Centred (halving toward minus infinity), never negative, and never beyond
// screen - size; that last bound is compared unsigned, so a window larger than
// the screen keeps its centred (non-negative) position at the edge.
int32_t CenteredPosition(int32_t referenceStart, int32_t referenceSize, int32_t windowSize, int32_t screenSize);

// One axis of a window placed beside a reference, inside an area (the work
// area of the reference's monitor): just after the reference's end when it
// fits there, else just before its start, else against the area's end but
// never before the area's start.
int32_t PositionBeside(int32_t referenceStart, int32_t referenceEnd, int32_t windowSize, int32_t areaStart,
                       int32_t areaEnd);

// The other axis: level with the reference's start, moved into the area as
// far as the window's size allows.
int32_t PositionLevel(int32_t referenceStart, int32_t windowSize, int32_t areaStart, int32_t areaEnd);

}  // namespace ui

#endif
