// Window placement arithmetic (portable): where CenterWindow puts a window.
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

}  // namespace ui

#endif
