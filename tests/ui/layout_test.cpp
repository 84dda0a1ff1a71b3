// The layout's scaling: 96-DPI pixels times DPI / 96, rounded half away from
// zero as MulDiv rounds, so that the window's own arithmetic and Windows'
// agree at every DPI.
#include <gtest/gtest.h>

#include "ui/layout.h"

namespace {

TEST(Layout, ScalesLikeMulDiv)
{
    const struct {
        int32_t value;
        uint32_t dpi;
        int32_t scaled;
    } cases[] = {
        {470, 96, 470},  {330, 96, 330},  {470, 120, 588}, {330, 120, 413},  // 587.5 and 412.5 round up
        {150, 144, 225}, {470, 144, 705}, {20, 192, 40},   {-11, 144, -17},  // -16.5 rounds away from zero
        {1, 72, 1},      {0, 144, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::ScaleForDpi(c.value, c.dpi), c.scaled) << c.value << " at " << c.dpi;
    EXPECT_EQ(ui::ScalePlace({10, 150, 440, 110}, 120), (ui::ControlPlace{13, 188, 550, 138}));
}

}  // namespace
