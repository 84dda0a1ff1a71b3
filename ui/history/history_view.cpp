// The state of the history window, read, and the marked day moved.
#include "ui/history/history_view.h"

#include "ratedata/history/history_date.h"

namespace ui {
namespace {

// The first point whose day is at or after day (count when none is).
uint32_t FirstFrom(const HistoryPoint* points, uint32_t count, int32_t day)
{
    // A lower-bound binary search, so points must be sorted oldest first. With days 10, 12, 15 and
    // day 13 it returns 2; with day 16 it returns count.
    uint32_t low = 0;
    uint32_t high = count;
    while (low < high) {
        // Takes half the gap rather than (low + high) / 2, so the sum cannot overflow.
        const uint32_t middle = low + (high - low) / 2;
        if (points[middle].day < day)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// The same date a month before or after day (the month's last where it is
// shorter).
int32_t MonthAway(int32_t day, int32_t months)
{
    CivilDate civil;
    if (!CivilDateOfDay(day, &civil))
        return day + 30 * months;
    int32_t month = civil.month - 1 + months;
    // The months argument is only ±1 here, so a negative month can only mean January going back,
    // which lands in December of the year before.
    civil.year += month < 0 ? -1 : month / 12;
    civil.month = (month % 12 + 12) % 12 + 1;
    int32_t moved = 0;
    // Steps the date down until it exists, so March 31 one month back becomes February 29 or 28.
    while (civil.date > 28 && !DayOfCivilDate(civil, &moved))
        --civil.date;
    return DayOfCivilDate(civil, &moved) ? moved : day + 30 * months;
}

}  // namespace

ChartContent ContentOf(const HistoryView& view)
{
    // A kept series from disk still draws even when the last answer brought no series of its own.
    return IsHistoryPair(view.pair) && !view.loading && (view.outcome == HistoryOutcome::SERIES || view.kept) &&
            view.count > 0 && view.points
        ? ChartContent::SERIES
        : ChartContent::LINE;
}

bool OffersRetry(const HistoryView& view)
{
    return IsHistoryPair(view.pair) && !view.loading && view.outcome != HistoryOutcome::SERIES;
}

bool IsOld(const HistoryView& view)
{
    return ContentOf(view) == ChartContent::SERIES && view.today > 0 &&
        view.points[view.count - 1].day < view.today - HISTORY_SLACK_DAYS;
}

bool IsShort(const HistoryView& view)
{
    if (ContentOf(view) != ChartContent::SERIES)
        return false;
    // The first day the range asked for. With a newest day of 100 and days 30 it is 71, so the
    // series is short only if it starts after day 78.
    const int32_t firstAsked = view.points[view.count - 1].day - static_cast<int32_t>(view.days) + 1;
    return view.points[0].day > firstAsked + HISTORY_SLACK_DAYS;
}

uint32_t FirstWithinDays(const HistoryPoint* points, uint32_t count, uint32_t days)
{
    // Guards points[count - 1] on an empty series.
    if (count == 0)
        return 0;
    return FirstFrom(points, count, points[count - 1].day - static_cast<int32_t>(days) + 1);
}

uint32_t PointNearestDay(const HistoryPoint* points, uint32_t count, int32_t day)
{
    const uint32_t after = FirstFrom(points, count, day);
    if (after == 0)
        return 0;
    if (after == count)
        return count - 1;
    // On a tie the earlier point wins, because of <=.
    return day - points[after - 1].day <= points[after].day - day ? after - 1 : after;
}

int32_t MovedMark(const HistoryView& view, MarkMove move)
{
    if (ContentOf(view) != ChartContent::SERIES)
        return -1;
    const int32_t last = static_cast<int32_t>(view.count) - 1;
    if (move == MarkMove::FIRST_DAY)
        return 0;
    // A mark that is missing or out of range falls back to the last point.
    if (view.marked < 0 || view.marked > last || move == MarkMove::LAST_DAY)
        return last;
    const int32_t marked = view.marked;
    const int32_t day = view.points[marked].day;
    switch (move) {
    case MarkMove::EARLIER_DAY: return marked > 0 ? marked - 1 : 0;
    case MarkMove::LATER_DAY: return marked < last ? marked + 1 : last;
    case MarkMove::EARLIER_MONTH: {
        // The last day at or before the date a month earlier.
        const uint32_t after = FirstFrom(view.points, view.count, MonthAway(day, -1) + 1);
        return after > 0 ? static_cast<int32_t>(after) - 1 : 0;
    }
    case MarkMove::LATER_MONTH: {
        const uint32_t from = FirstFrom(view.points, view.count, MonthAway(day, 1));
        return from < view.count ? static_cast<int32_t>(from) : last;
    }
    default: return marked;
    }
}

}  // namespace ui
