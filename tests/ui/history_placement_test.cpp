// Where the rate history window opens: beside the converter on the work
// area where there is room, else beside its amount boxes, at the sizes the
// two windows have at 96, 120, 144 and 192 DPI on screens of 1024 x 768 and
// 1920 x 1080 (with and without a task bar).
#include <gtest/gtest.h>

#include <string>

#include "ui/history/history_placement.h"
#include "ui/layout.h"

namespace {

// The converter centred on the area as it opens, its amount boxes where its
// frame and menu put them (about 8 and 68 pixels at 144 DPI, scaled).
struct Converter {
    ui::Box frame, boxes;
};

Converter CentredConverter(const ui::Box& area, uint32_t dpi)
{
    const int32_t width = ui::ScaleForDpi(ui::MAIN_WINDOW_WIDTH, dpi);
    const int32_t height = ui::ScaleForDpi(ui::MAIN_WINDOW_HEIGHT, dpi);
    const int32_t left = area.left + (area.right - area.left - width) / 2;
    const int32_t top = area.top + (area.bottom - area.top - height) / 2;
    const int32_t clientLeft = left + ui::ScaleForDpi(5, dpi);
    const int32_t clientTop = top + ui::ScaleForDpi(45, dpi);
    return Converter{{left, top, left + width, top + height},
                     {clientLeft + ui::ScaleForDpi(10, dpi), clientTop + ui::ScaleForDpi(90, dpi),
                      clientLeft + ui::ScaleForDpi(450, dpi), clientTop + ui::ScaleForDpi(110, dpi)}};
}

ui::WindowSizes HistorySizes(uint32_t dpi)
{
    return ui::WindowSizes{ui::ScaleForDpi(560, dpi), ui::ScaleForDpi(380, dpi), ui::ScaleForDpi(380, dpi),
                           ui::ScaleForDpi(260, dpi)};
}

bool Inside(const ui::Box& box, const ui::Box& area)
{
    return box.left >= area.left && box.top >= area.top && box.right <= area.right && box.bottom <= area.bottom;
}

// RIGHT, BELOW: whole there; BESIDE: smaller, but clear of the converter;
// BESIDE_BOXES: over the converter, clear of its amount boxes.
enum Where { RIGHT, BELOW, BESIDE, BESIDE_BOXES, OVER_THEM };

TEST(HistoryPlacement, BesideTheConverterElseBesideItsAmountBoxes)
{
    struct Case {
        int32_t width, height;  // the work area from 0, 0
        uint32_t dpi;
        Where where;
    };
    const Case cases[] = {
        {1920, 1080, 96, RIGHT},         {1920, 1080, 120, BESIDE},
        {1920, 1080, 144, BESIDE},  // where it opened over the converter's middle
        {1920, 1040, 192, BESIDE_BOXES}, {1024, 768, 96, BESIDE_BOXES},
        {1024, 738, 96, BESIDE_BOXES},   {1024, 768, 120, BESIDE_BOXES},
        {1024, 768, 144, BESIDE_BOXES},  {1024, 738, 144, OVER_THEM},  // at its smallest larger than every space
        {1024, 768, 192, OVER_THEM},     {1280, 1024, 96, BESIDE},
        {800, 1200, 96, BELOW},  // a screen turned upright
    };
    for (const Case& c : cases) {
        const ui::Box area{0, 0, c.width, c.height};
        const Converter converter = CentredConverter(area, c.dpi);
        const ui::WindowSizes sizes = HistorySizes(c.dpi);
        const ui::Box placed = ui::PlaceHistoryWindow(converter.frame, converter.boxes, sizes, area);
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " + std::to_string(c.dpi) +
                     " DPI: " + std::to_string(placed.left) + "," + std::to_string(placed.top) + " to " +
                     std::to_string(placed.right) + "," + std::to_string(placed.bottom));
        EXPECT_TRUE(Inside(placed, area));
        const int32_t width = placed.right - placed.left;
        const int32_t height = placed.bottom - placed.top;
        EXPECT_GE(width, std::min(sizes.smallestWidth, c.width));
        EXPECT_GE(height, std::min(sizes.smallestHeight, c.height));
        if (c.where == OVER_THEM) {
            EXPECT_TRUE(ui::Intersect(placed, converter.boxes));
            continue;
        }
        EXPECT_FALSE(ui::Intersect(placed, converter.boxes));
        EXPECT_EQ(ui::Intersect(placed, converter.frame), c.where == BESIDE_BOXES);
        if (c.where == RIGHT) {
            EXPECT_EQ(placed.left, converter.frame.right);
        }
        if (c.where == BELOW) {
            EXPECT_EQ(placed.top, converter.frame.bottom);
        }
        if (c.where == RIGHT || c.where == BELOW) {
            EXPECT_EQ(width, sizes.width);
            EXPECT_EQ(height, sizes.height);
        }
    }
}

// Each side in turn, with the converter moved about a 1024 x 768 area; the
// window level with it, moved into the area.
TEST(HistoryPlacement, EachSideInTurn)
{
    const ui::Box area{0, 0, 1024, 768};
    const ui::WindowSizes sizes{400, 300, 300, 200};
    struct Case {
        const char* what;
        ui::Box converter;
        ui::Box placed;
    };
    const Case cases[] = {
        {"right", {0, 600, 400, 900}, {400, 468, 800, 768}},
        {"right, exactly", {0, 0, 624, 300}, {624, 0, 1024, 300}},
        {"below", {300, 0, 1000, 400}, {300, 400, 700, 700}},
        {"below, moved left into the area", {800, 0, 1024, 400}, {624, 400, 1024, 700}},
        {"left", {500, 300, 1024, 768}, {100, 300, 500, 600}},
        {"above", {0, 320, 1024, 768}, {0, 20, 400, 320}},
    };
    for (const Case& c : cases) {
        const ui::Box keep{c.converter.left + 10, c.converter.top + 10, c.converter.left + 20, c.converter.top + 20};
        EXPECT_EQ(ui::PlaceHistoryWindow(c.converter, keep, sizes, area), c.placed) << c.what;
    }
}

}  // namespace

// The readout's label, for every point of plots of several sizes (the
// window at its smallest and larger, the label of four lines at 96 and 144
// DPI): inside the plot and clear of the point it describes.
TEST(ReadoutPlacement, InsideThePlotAndNeverOverThePoint)
{
    struct Case {
        ui::Box plot;
        int32_t width, height, clear;
    };
    const Case cases[] = {
        {{40, 30, 470, 180}, 210, 60, 6},  // the smallest window at 96 DPI
        {{40, 30, 640, 330}, 210, 60, 6},  // the window as it opens
        {{60, 45, 700, 270}, 315, 90, 9},  // the smallest at 144 DPI
        {{60, 45, 260, 400}, 150, 90, 9},  // narrow: above or below the point
    };
    for (const Case& c : cases) {
        for (int32_t x = c.plot.left; x <= c.plot.right; x += 3) {
            for (int32_t y = c.plot.top; y <= c.plot.bottom; y += 5) {
                const ui::Box label = ui::PlaceReadout(x, y, c.clear, c.width, c.height, c.plot);
                ASSERT_TRUE(Inside(label, c.plot)) << x << "," << y;
                const ui::Box point{x - c.clear + 1, y - c.clear + 1, x + c.clear, y + c.clear};
                ASSERT_FALSE(ui::Intersect(label, point)) << x << "," << y;
                ASSERT_EQ(label.right - label.left, c.width);
            }
        }
    }
}
