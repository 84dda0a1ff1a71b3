// The chart's line: a long series brought down to the points that draw it,
// and lines drawn straight into pixels, as thick as asked and never outside
// their clip, pictured here as rows of text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/history/chart_axis.h"
#include "ui/history/chart_raster.h"

namespace {

// A raster of w x h pixels drawn on, as rows of '.' and '#'.
std::vector<std::string> Drawn(int32_t w, int32_t h, const std::vector<ui::PlotPoint>& points, int32_t thickness,
                               ui::PlotArea clip)
{
    std::vector<uint32_t> pixels(w * h, 0);
    ui::DrawPolyline(ui::Raster{pixels.data(), w, h}, points.data(), static_cast<uint32_t>(points.size()), thickness, 1,
                     clip);
    std::vector<std::string> rows;
    for (int32_t y = 0; y < h; ++y) {
        std::string row;
        for (int32_t x = 0; x < w; ++x)
            row += pixels[y * w + x] ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

TEST(ChartRaster, LinesAsThickAsAskedInsideTheirClip)
{
    const ui::PlotArea all = {0, 0, 8, 5};
    struct Case {
        const char* what;
        std::vector<ui::PlotPoint> points;
        int32_t thickness;
        ui::PlotArea clip;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"across, one pixel", {{1, 2}, {6, 2}}, 1, all, {"........", "........", ".######.", "........", "........"}},
        // A brush of two pixels reaches one pixel right of and below its centre.
        {"across, two pixels", {{1, 2}, {6, 2}}, 2, all, {"........", "........", ".#######", ".#######", "........"}},
        {"steep, two pixels", {{2, 0}, {3, 4}}, 2, all, {"..##....", "..##....", "...##...", "...##...", "...##..."}},
        {"a corner", {{1, 1}, {4, 1}, {4, 4}}, 1, all, {"........", ".####...", "....#...", "....#...", "....#..."}},
        {"clipped", {{0, 2}, {7, 2}}, 3, {2, 2, 5, 3}, {"........", "........", "..###...", "........", "........"}},
        {"one point", {{3, 3}}, 2, all, {"........", "........", "........", "...##...", "...##..."}},
        {"far outside: drawn at the edge, quickly",
         {{-2000000000, 2}, {2000000000, 2}},
         1,
         all,
         {"........", "........", "########", "........", "........"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Drawn(8, 5, c.points, c.thickness, c.clip), c.rows) << c.what;
}

// Of the points in one pixel column, the highest and the lowest are kept in
// the order they come; a column of one point keeps it.
TEST(ChartRaster, ALongSeriesDrawnWithTwoPointsAColumnAtMost)
{
    std::vector<HistoryPoint> points;
    for (int32_t day = 0; day < 100; ++day)
        points.push_back({day, 100.0 + (day % 5 == 2 ? 10 : 0) - (day % 5 == 4 ? 10 : 0)});
    const ui::RateAxis axis = ui::ChooseRateAxis(90, 110, 100, 0, 5);
    std::vector<ui::PlotPoint> line(points.size());
    // 100 days on 21 columns: five days a column, a high then a low in each.
    const uint32_t length =
        ui::PlotLine(points.data(), static_cast<uint32_t>(points.size()), axis, {0, 0, 20, 100}, line.data());
    ASSERT_LE(length, 2u * 21);
    for (uint32_t i = 1; i < length; ++i)
        EXPECT_GE(line[i].x, line[i - 1].x);
    EXPECT_EQ(line[0].x, 0);
    EXPECT_EQ(line[length - 1].x, 20);
    // Wide enough for every day: every point kept.
    EXPECT_EQ(ui::PlotLine(points.data(), 100, axis, {0, 0, 990, 100}, line.data()), 100u);
}

}  // namespace
