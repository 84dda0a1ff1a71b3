// One axis of CenterWindow's arithmetic.
#include "ui/placement.h"

namespace ui {

int32_t CenteredPosition(int32_t referenceStart, int32_t referenceSize, int32_t windowSize, int32_t screenSize)
{
    // Arithmetic shift: halves toward minus infinity, as the placement needs.
    int32_t position = referenceStart + ((referenceSize - windowSize) >> 1);
    if (position < 0)
        position = 0;
    int32_t limit = screenSize - windowSize;
    if (static_cast<uint32_t>(limit) < static_cast<uint32_t>(position))
        position = limit;
    return position;
}

}  // namespace ui
