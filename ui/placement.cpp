// One axis of CenterWindow's arithmetic, and of a window opened beside another.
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

int32_t PositionBeside(int32_t referenceStart, int32_t referenceEnd, int32_t windowSize, int32_t areaStart,
                       int32_t areaEnd)
{
    if (referenceEnd + windowSize <= areaEnd)
        return referenceEnd;
    if (referenceStart - windowSize >= areaStart)
        return referenceStart - windowSize;
    return areaEnd - windowSize > areaStart ? areaEnd - windowSize : areaStart;
}

int32_t PositionLevel(int32_t referenceStart, int32_t windowSize, int32_t areaStart, int32_t areaEnd)
{
    int32_t position = referenceStart;
    if (position + windowSize > areaEnd)
        position = areaEnd - windowSize;
    return position < areaStart ? areaStart : position;
}

}  // namespace ui
