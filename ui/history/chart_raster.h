// The history chart's line drawn straight into the pixels of its image
// (portable): a polyline as thick as asked, clipped to an area. Drawing a
// long series this way costs a small part of what a wide GDI pen does.
#ifndef KELVIX_UI_CHART_RASTER_H
#define KELVIX_UI_CHART_RASTER_H

#include <cstdint>

#include "ui/history/chart_axis.h"

namespace ui {

// Pixels of 32 bits, row after row from the top, `width` to a row.
struct Raster {
    uint32_t* pixels;
    int32_t width, height;
};

// The lines from each point to the next, every pixel of them the centre of
// a square `thickness` pixels wide set to `pixel`; only pixels inside clip
// (and the raster) are set. Points far outside the raster are moved to
// within `thickness` of its edge first.
void DrawPolyline(const Raster& raster, const PlotPoint* points, uint32_t count, int32_t thickness, uint32_t pixel,
                  const PlotArea& clip);

}  // namespace ui

#endif
