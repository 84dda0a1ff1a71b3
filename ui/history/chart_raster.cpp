// Bresenham's lines with a square brush, clipped pixel by pixel.
#include "ui/history/chart_raster.h"

namespace ui {
namespace {

struct Brush {
    const Raster& raster;
    int32_t thickness;
    uint32_t pixel;
    int32_t left, top, right, bottom;  // the clip, inside the raster, right and bottom excluded

    // `length` pixels from x, y: along a row, or down a column.
    void Run(int32_t x, int32_t y, int32_t length, bool across) const
    {
        if (across) {
            if (y < top || y >= bottom)
                return;
            uint32_t* row = raster.pixels + static_cast<int64_t>(y) * raster.width;
            for (int32_t column = x < left ? left : x; column < x + length && column < right; ++column)
                row[column] = pixel;
            return;
        }
        if (x < left || x >= right)
            return;
        for (int32_t row = y < top ? top : y; row < y + length && row < bottom; ++row)
            raster.pixels[static_cast<int64_t>(row) * raster.width + x] = pixel;
    }

    // The square the brush leaves at a point (the line's ends and joins).
    void Stamp(int32_t x, int32_t y) const
    {
        const int32_t half = (thickness - 1) / 2;
        for (int32_t row = y - half; row < y - half + thickness; ++row)
            Run(x - half, row, thickness, true);
    }

    // Bresenham's line; at each step the brush's edge across the way it
    // goes (a run as thick as the brush), the squares at the ends.
    void Line(PlotPoint from, PlotPoint to) const
    {
        const int32_t dx = to.x > from.x ? to.x - from.x : from.x - to.x;
        const int32_t dy = to.y > from.y ? from.y - to.y : to.y - from.y;  // not above 0
        const int32_t stepX = from.x < to.x ? 1 : -1;
        const int32_t stepY = from.y < to.y ? 1 : -1;
        const bool across = dx < -dy;  // steep: runs along rows
        const int32_t half = (thickness - 1) / 2;
        int32_t error = dx + dy;
        Stamp(from.x, from.y);
        for (PlotPoint at = from; at.x != to.x || at.y != to.y;) {
            const int32_t twice = 2 * error;
            if (twice >= dy) {
                error += dy;
                at.x += stepX;
            }
            if (twice <= dx) {
                error += dx;
                at.y += stepY;
            }
            if (across)
                Run(at.x - half, at.y, thickness, true);
            else
                Run(at.x, at.y - half, thickness, false);
        }
        Stamp(to.x, to.y);
    }
};

int32_t Clamp(int32_t value, int32_t low, int32_t high)
{
    return value < low ? low : value > high ? high : value;
}

}  // namespace

void DrawPolyline(const Raster& raster, const PlotPoint* points, uint32_t count, int32_t thickness, uint32_t pixel,
                  const PlotArea& clip)
{
    if (!raster.pixels || raster.width <= 0 || raster.height <= 0 || thickness < 1)
        return;
    const Brush brush{raster,
                      thickness,
                      pixel,
                      Clamp(clip.left, 0, raster.width),
                      Clamp(clip.top, 0, raster.height),
                      Clamp(clip.right, 0, raster.width),
                      Clamp(clip.bottom, 0, raster.height)};
    // Points far outside are brought near it, so no line runs on for long.
    auto near = [&](PlotPoint point) {
        return PlotPoint{Clamp(point.x, -thickness, raster.width + thickness),
                         Clamp(point.y, -thickness, raster.height + thickness)};
    };
    if (count == 1)
        brush.Stamp(near(points[0]).x, near(points[0]).y);
    for (uint32_t i = 1; i < count; ++i)
        brush.Line(near(points[i - 1]), near(points[i]));
}

}  // namespace ui
