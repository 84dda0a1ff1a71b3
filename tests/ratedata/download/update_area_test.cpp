// The update's WorkArea plan: the list's room above the page's list region,
// the URL limit below the list, the responses' room after the URLs, and that
// no part reaches into the one before it at any region end.
#include <gtest/gtest.h>

#include "currency/page_layout.h"
#include "ratedata/download/quote_urls.h"
#include "ratedata/download/update_area.h"

namespace {

constexpr uint32_t ENTRY = sizeof(CurrencyOption);

TEST(UpdateArea, PartsAtTheirEdges)
{
    const struct {
        const char* label;
        uint32_t result;
        uint32_t expected;
    } cases[] = {
        {"list room, region at the start", UpdateListRoom(100 * ENTRY, 0), 100},
        {"list room, a part entry left", UpdateListRoom(100 * ENTRY, 2 * ENTRY + 1), 97},
        {"list room, region to the end", UpdateListRoom(100 * ENTRY, 100 * ENTRY), 0},
        {"list room, region past the end", UpdateListRoom(100 * ENTRY, 100 * ENTRY + 1), 0},
        {"URL limit, no entry", UpdateUrlLimit(100 * ENTRY, 0), 100 * ENTRY},
        {"URL limit, 3 entries", UpdateUrlLimit(100 * ENTRY, 3), 97 * ENTRY},
        {"URL limit, the whole area", UpdateUrlLimit(100 * ENTRY, 100), 0},
        {"URL limit, more than fit", UpdateUrlLimit(100 * ENTRY, 101), 0},
        {"URL limit, a count that overflows", UpdateUrlLimit(WORK_AREA_SIZE, 0x80000000u), 0},
        {"response room", UpdateResponseRoom(WORK_AREA_SIZE, 1000), WORK_AREA_SIZE - 1000},
        {"response room, URLs to the end", UpdateResponseRoom(WORK_AREA_SIZE, WORK_AREA_SIZE), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.result, c.expected);
    }
}

// A list as long as its room never starts below the region it was cut from.
TEST(UpdateArea, FullListStaysAboveTheRegion)
{
    for (uint32_t regionEnd = 0; regionEnd <= WORK_AREA_SIZE; regionEnd += 4099) {
        const uint32_t room = UpdateListRoom(WORK_AREA_SIZE, regionEnd);
        EXPECT_GE(UpdateUrlLimit(WORK_AREA_SIZE, room), regionEnd) << regionEnd;
        EXPECT_LT(UpdateUrlLimit(WORK_AREA_SIZE, room), regionEnd + ENTRY) << regionEnd;
    }
}

// The page padding the rate service relies on, in target sizes worked out by
// hand: 4 bytes for each table entry (count / 64 + 2 of them) and 9 for each
// symbol.
TEST(UpdateArea, QuoteSymbolAreaOnTheTarget)
{
    const struct {
        uint32_t count;
        uint32_t bytes;
    } cases[] = {
        {1, 17},      // 8 + 9
        {63, 575},    // 8 + 567
        {64, 588},    // 12 + 576
        {65, 597},    // 12 + 585
        {128, 1168},  // 16 + 1152
        {169, 1537},  // 16 + 1521
        {192, 1748},  // 20 + 1728
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(QuoteSymbolAreaSize(c.count), c.bytes);
        EXPECT_LE(QuoteSymbolAreaSize(c.count), QuoteUrlAreaSize(c.count));
    }
}

}  // namespace
