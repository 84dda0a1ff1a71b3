// A window placed beside another: right, below, left or above, made smaller
// down to its smallest size to find room, and where no side has room, where
// it covers the least of the other.
#include <gtest/gtest.h>

#include <string>

#include "ui/beside.h"

namespace {

std::string Show(const ui::Rect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) + "," +
        std::to_string(r.bottom);
}

TEST(Beside, TheFirstSideWithRoom)
{
    const ui::Rect wide = {0, 0, 1920, 1040};
    const ui::Rect small = {0, 0, 1024, 768};
    const struct {
        const char* what;
        ui::Rect reference;
        ui::Rect area;
        ui::Rect placed;
    } cases[] = {
        {"right, level", {100, 200, 570, 530}, wide, {570, 200, 1270, 540}},
        {"right, pushed up into the area", {100, 800, 570, 1030}, wide, {570, 700, 1270, 1040}},
        {"right, narrower", {0, 100, 1500, 430}, wide, {1500, 100, 1920, 440}},
        {"below: no room at either side", {500, 100, 1600, 430}, wide, {500, 430, 1200, 770}},
        {"below, pushed left into the area", {1300, 100, 1920, 430}, wide, {1220, 430, 1920, 770}},
        {"left", {1000, 0, 1920, 900}, wide, {300, 0, 1000, 340}},
        {"above", {200, 700, 1920, 1040}, wide, {200, 360, 900, 700}},
        {"above, lower than wanted", {200, 250, 1920, 1040}, wide, {200, 0, 900, 250}},
        {"a centred main window on a small screen: below, lower", {277, 219, 747, 549}, small,
         {277, 549, 977, 768}},
        {"a work area that does not start at 0", {1920, 0, 2390, 330}, {1920, 0, 3840, 1040},
         {2390, 0, 3090, 340}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Show(ui::PlaceBeside(c.reference, 700, 340, 360, 200, c.area)), Show(c.placed)) << c.what;
}

// No side has room: the smallest size (as far as the area holds it) where it
// covers the least of the reference.
TEST(Beside, CoversTheLeastWhereNoSideHasRoom)
{
    const ui::Rect screen = {0, 0, 1024, 768};
    const struct {
        const char* what;
        ui::Rect reference;
        ui::Rect placed;
    } cases[] = {
        {"a main window at 144 DPI: at the bottom", {159, 136, 864, 631}, {159, 468, 699, 768}},
        {"a reference as big as the screen: the first place", {0, 0, 1024, 768}, {484, 0, 1024, 300}},
        {"at the screen's right: left of it, at the top", {530, 100, 1024, 700}, {0, 100, 540, 400}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Show(ui::PlaceBeside(c.reference, 1050, 510, 540, 300, screen)), Show(c.placed)) << c.what;
    EXPECT_EQ(Show(ui::PlaceBeside({0, 0, 100, 100}, 2000, 2000, 2000, 2000, screen)), Show(screen))
        << "a smallest size larger than the screen";
}

}  // namespace
