// The rate axis: the series' range widened only by the labels' room, the
// grid step searched over 1, 2 and 5 times a power of ten, the labels
// composed from their whole multiples of the step (no rounding of a
// computed value can show 139.49 for 139.5). The time axis: the finest
// calendar step whose labels do not crowd. And the pixel arithmetic.
#include "ui/history/chart_axis.h"

#include "numtext/numtext.h"
#include "ratedata/history/history_date.h"

namespace ui {
namespace {

// These bounds cap the walk in ExponentBelow, so powers of ten stay between 1e-40 and 1e40.
constexpr int32_t LOWEST_EXPONENT = -40;
constexpr int32_t HIGHEST_EXPONENT = 40;
constexpr long double RATE_LIMIT = 1e30L;      // no rate read is near it
// Example: rates from 100 to 100.00005 span 5e-5, less than 1e-4, so they count as flat and are
// widened to 99.5 to 100.5.
constexpr long double FLAT_SPAN = 1e-6L;       // of the rates: narrower is flat
constexpr long double FLAT_WIDENING = 0.005L;  // of the rate, each side of a flat series

// The largest exponent e (within the bounds) with 10^e <= value.
int32_t ExponentBelow(long double value)
{
    // The walk starts at the lowest bound, so any value below 1e-40 (zero included) gives -40. For
    // 0.37 it stops at -1.
    int32_t exponent = LOWEST_EXPONENT;
    while (exponent < HIGHEST_EXPONENT && PowerOfTen(exponent + 1) <= value)
        ++exponent;
    return exponent;
}

int64_t Floor(long double value)
{
    // The cast cuts toward zero, so for -2.5 it gives -2; that is above the value, so the result
    // is -3. Ceil mirrors this for positive fractions.
    int64_t whole = static_cast<int64_t>(value);
    return static_cast<long double>(whole) > value ? whole - 1 : whole;
}

int64_t Ceil(long double value)
{
    int64_t whole = static_cast<int64_t>(value);
    return static_cast<long double>(whole) < value ? whole + 1 : whole;
}

// whole x 10^exponent as plain decimal text (whole >= 0), cut to the label's
// room if it were ever longer.
void ComposeTickLabel(uint64_t whole, int32_t exponent, char (&label)[TICK_LABEL_CAPACITY])
{
    // Room for the 20 digits of any uint64_t and for zero padding up to 40 decimals.
    char digits[64];  // least significant first
    int32_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole > 0);
    const int32_t decimals = exponent < 0 ? -exponent : 0;
    // Pads so at least one digit stands before the point. For whole 5 and exponent -2 the digits
    // become 5, 0, 0, and the loop below writes "0.05".
    while (count <= decimals)
        digits[count++] = '0';
    size_t length = 0;
    auto put = [&](char c) {
        // Keeps the last byte for the NUL; anything past the label's room is dropped.
        if (length + 1 < TICK_LABEL_CAPACITY)
            label[length++] = c;
    };
    for (int32_t i = count - 1; i >= 0; --i) {
        if (decimals > 0 && i == decimals - 1)
            put('.');
        put(digits[i]);
    }
    const bool zero = count == 1 && digits[0] == '0';
    // A positive exponent appends zeros (whole 2, exponent 3 gives "2000"), but zero stays "0".
    for (int32_t i = 0; i < exponent && !zero; ++i)
        put('0');
    label[length] = '\0';
}

// The grid lines inside the axis's range.
void ChooseGridLines(RateAxis& axis, uint32_t maxLines)
{
    // Example: low 1.2, high 4.9, five lines: 3.7 / 5 = 0.74 gives start -1. Steps 0.1, 0.2 and
    // 0.5 give 38, 19 and 7 lines; step 1 gives 2, 3 and 4, which fit.
    const int32_t start = ExponentBelow((axis.high - axis.low) / maxLines);
    constexpr uint32_t FACTORS[] = {1, 2, 5};
    // Candidates grow as 1, 2 and 5 times 10^start, then ten times each, so the first that fits is
    // the finest step with at most maxLines lines.
    for (int32_t candidate = 0; candidate < 9; ++candidate) {
        const int32_t exponent = start + candidate / 3;
        const uint32_t factor = FACTORS[candidate % 3];
        const long double step = factor * PowerOfTen(exponent);
        const int64_t first = Ceil(axis.low / step);
        const int64_t last = Floor(axis.high / step);
        if (last - first + 1 > static_cast<int64_t>(maxLines))
            continue;
        // When no multiple of the step falls inside the range, last is below first and there are
        // no lines.
        axis.count = last >= first ? static_cast<uint32_t>(last - first + 1) : 0;
        for (uint32_t i = 0; i < axis.count; ++i) {
            // Both the value and its label come from the same integer times a power of ten, so the
            // label is exact.
            const uint64_t whole = static_cast<uint64_t>(first + i) * factor;
            axis.values[i] = static_cast<long double>(whole) * PowerOfTen(exponent);
            ComposeTickLabel(whole, exponent, axis.labels[i]);
        }
        return;
    }
}

// Calendar steps from the finest, with their length in days (months and
// years on average).
struct TimeStep {
    TickUnit unit;
    uint32_t every;
    // The step's length in days, compared with the span to judge how crowded the ticks would be.
    long double days;
};
constexpr TimeStep TIME_STEPS[] = {
    {TickUnit::WEEK, 1, 7},        {TickUnit::WEEK, 2, 14},      {TickUnit::MONTH, 1, 30.44L},
    {TickUnit::MONTH, 2, 60.88L},  {TickUnit::MONTH, 3, 91.31L}, {TickUnit::MONTH, 6, 182.62L},
    {TickUnit::YEAR, 1, 365.25L},  {TickUnit::YEAR, 2, 730.5L},  {TickUnit::YEAR, 5, 1826.25L},
    {TickUnit::YEAR, 10, 3652.5L},
};

constexpr char MONTH_NAMES[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Weekly ticks fall on the days that differ from this one by a whole number of periods.
constexpr int32_t A_MONDAY = 4;  // 1970-01-05

// Writes exactly places digits, right-aligned and zero-padded, with no NUL; value must not be
// negative.
void PutNumber(char* out, int32_t value, int32_t places)
{
    for (int32_t i = places - 1; i >= 0; --i, value /= 10)
        out[i] = static_cast<char>('0' + value % 10);
}

void Label(TimeAxis& axis, int32_t day)
{
    CivilDate civil;
    // Ticks past the capacity, or on days with no civil date, are silently dropped.
    if (axis.count == TIME_TICK_CAPACITY || !CivilDateOfDay(day, &civil))
        return;
    char* label = axis.labels[axis.count];
    axis.days[axis.count++] = day;
    // Year steps, and January on month steps, show the year so that a new year stands out.
    if (axis.unit == TickUnit::YEAR || (axis.unit == TickUnit::MONTH && civil.month == 1)) {
        PutNumber(label, civil.year, 4);
        label[4] = '\0';
        return;
    }
    const char* month = MONTH_NAMES[civil.month - 1];
    if (axis.unit == TickUnit::MONTH) {
        label[0] = month[0], label[1] = month[1], label[2] = month[2], label[3] = '\0';
        return;
    }
    // "12 May", " 5 May" without the blank.
    int32_t at = 0;
    if (civil.date >= 10)
        label[at++] = static_cast<char>('0' + civil.date / 10);
    label[at++] = static_cast<char>('0' + civil.date % 10);
    label[at++] = ' ';
    label[at++] = month[0], label[at++] = month[1], label[at++] = month[2];
    label[at] = '\0';
}

}  // namespace

RateAxis ChooseRateAxis(double low, double high, int32_t height, int32_t room, uint32_t maxLines)
{
    // Negative rates are clamped to 0, and a high below the low is raised to the low.
    long double lowest = low > 0 ? low : 0;
    long double highest = high > lowest ? high : lowest;
    if (highest > RATE_LIMIT)
        highest = RATE_LIMIT;
    if (lowest > highest)
        lowest = highest;
    if (highest - lowest < highest * FLAT_SPAN) {
        const long double middle = (lowest + highest) / 2;
        lowest = middle * (1 - FLAT_WIDENING);
        highest = middle * (1 + FLAT_WIDENING);
    }
    if (!(highest > lowest)) {  // nothing but zeros (or not a number)
        lowest = 0;
        highest = 1;
    }
    // The labels' room above and below, in rates.
    if (room > 0 && height > 4 * room) {
        // Example: height 400 and room 20 give extra = span × 20 / 360, so the rates fill the
        // middle 360 pixels and leave 20 at each end. The low end never goes below 0.
        const long double extra = (highest - lowest) * room / (height - 2 * room);
        lowest = lowest - extra > 0 ? lowest - extra : 0;
        highest += extra;
    }
    RateAxis axis;
    axis.low = lowest;
    axis.high = highest;
    // maxLines is kept between 1 and AXIS_MAX_LINES.
    ChooseGridLines(axis, maxLines < 1 ? 1 : maxLines > AXIS_MAX_LINES ? AXIS_MAX_LINES : maxLines);
    return axis;
}

int32_t RateToY(long double rate, const RateAxis& axis, int32_t top, int32_t bottom)
{
    // An empty or invalid range puts every rate in the middle.
    if (!(axis.high > axis.low))
        return (top + bottom) / 2;
    const long double fraction = (rate - axis.low) / (axis.high - axis.low);
    // The test also catches a NaN fraction. Smaller y is higher on screen, and the + 0.5 rounds to
    // the nearest pixel.
    if (!(fraction > 0))
        return bottom;
    if (fraction >= 1)
        return top;
    return bottom - static_cast<int32_t>(fraction * (bottom - top) + 0.5L);
}

int32_t DayToX(int32_t day, int32_t firstDay, int32_t lastDay, int32_t left, int32_t right)
{
    if (lastDay <= firstDay)
        return (left + right) / 2;
    if (day <= firstDay)
        return left;
    if (day >= lastDay)
        return right;
    const int64_t span = static_cast<int64_t>(lastDay) - firstDay;
    // Adding span before dividing by 2 × span rounds to the nearest pixel. Example: days 0 to 3
    // over 0 to 100 px puts day 1 at 203 / 6 = 33.
    const int64_t offset = (2 * (static_cast<int64_t>(day) - firstDay) * (right - left) + span) / (2 * span);
    return left + static_cast<int32_t>(offset);
}

int32_t XToDay(int32_t x, int32_t firstDay, int32_t lastDay, int32_t left, int32_t right)
{
    if (lastDay <= firstDay || x <= left || right <= left)
        return firstDay;
    if (x >= right)
        return lastDay;
    const int64_t span = static_cast<int64_t>(lastDay) - firstDay;
    const int64_t width = right - left;
    // The inverse of DayToX, with the same rounding to the nearest day.
    return firstDay + static_cast<int32_t>((2 * (static_cast<int64_t>(x) - left) * span + width) / (2 * width));
}

uint32_t PlotLine(const HistoryPoint* points, uint32_t count, const RateAxis& axis, const PlotArea& plot,
                  PlotPoint* line)
{
    if (count == 0)
        return 0;
    const int32_t firstDay = points[0].day;
    const int32_t lastDay = points[count - 1].day;
    uint32_t length = 0;
    // Points must be in day order, since the first and last give the span. The points of one pixel
    // column collapse to their highest and lowest, in the order they came, so at most count
    // entries are written to line.
    for (uint32_t i = 0; i < count;) {
        // The points of one column: their highest and lowest, in order.
        const int32_t x = DayToX(points[i].day, firstDay, lastDay, plot.left, plot.right);
        PlotPoint high = {x, RateToY(points[i].rate, axis, plot.top, plot.bottom)};
        PlotPoint low = high;
        uint32_t highAt = i;
        uint32_t lowAt = i;
        uint32_t next = i + 1;
        for (; next < count && DayToX(points[next].day, firstDay, lastDay, plot.left, plot.right) == x; ++next) {
            const int32_t y = RateToY(points[next].rate, axis, plot.top, plot.bottom);
            // A smaller y is a higher rate.
            if (y < high.y) {
                high.y = y;
                highAt = next;
            }
            if (y > low.y) {
                low.y = y;
                lowAt = next;
            }
        }
        line[length++] = highAt <= lowAt ? high : low;
        if (highAt != lowAt)
            line[length++] = highAt <= lowAt ? low : high;
        i = next;
    }
    return length;
}

TimeAxis ChooseTimeAxis(int32_t firstDay, int32_t lastDay, int32_t width, int32_t spacing)
{
    TimeAxis axis;
    if (lastDay <= firstDay || width <= 0)
        return axis;
    const long double span = static_cast<long double>(lastDay) - firstDay;
    // When no step fits, the coarsest (ten years) is used.
    const TimeStep* step = &TIME_STEPS[sizeof TIME_STEPS / sizeof TIME_STEPS[0] - 1];
    for (const TimeStep& candidate : TIME_STEPS) {
        // Takes the finest step whose ticks are at least spacing pixels apart on average and fewer
        // than the capacity. Example: 365 days over 600 px at spacing 80: 1 and 2 weeks give 11
        // and 23 px, a month 50 px, 2 months 100 px, so 2 months.
        if (width * candidate.days / span >= spacing && span / candidate.days < TIME_TICK_CAPACITY) {
            step = &candidate;
            break;
        }
    }
    axis.unit = step->unit;
    axis.every = step->every;
    CivilDate civil;
    if (!CivilDateOfDay(firstDay, &civil))
        return axis;
    if (axis.unit == TickUnit::WEEK) {
        const int32_t period = 7 * static_cast<int32_t>(axis.every);
        // Gives the first day on or after firstDay in step with A_MONDAY. Example: firstDay 10,
        // period 7: ((4 - 10) % 7 + 7) % 7 = 1, giving day 11.
        int32_t day = firstDay + ((A_MONDAY - firstDay) % period + period) % period;
        for (; day <= lastDay; day += period)
            Label(axis, day);
        return axis;
    }
    // The first month (or year) boundary of the step on or after firstDay.
    int32_t year = civil.year;
    // Year steps start at January of firstDay's year, month steps at firstDay's month. A boundary
    // before firstDay is skipped by the test below.
    int32_t month = axis.unit == TickUnit::YEAR ? 1 : civil.month;
    const int32_t every = static_cast<int32_t>(axis.every);
    for (;;) {
        int32_t day = 0;
        // For months this keeps January plus each multiple of every (every 3: Jan, Apr, Jul, Oct);
        // for years, those divisible by every.
        const bool onStep = axis.unit == TickUnit::YEAR ? year % every == 0 : (month - 1) % every == 0;
        // The walk ends past lastDay, on a full axis, or when a date cannot be converted.
        if (!DayOfCivilDate(CivilDate{year, month, 1}, &day) || day > lastDay || axis.count == TIME_TICK_CAPACITY)
            break;
        if (onStep && day >= firstDay)
            Label(axis, day);
        if (axis.unit == TickUnit::YEAR || month == 12) {
            ++year;
            month = 1;
        } else {
            ++month;
        }
    }
    return axis;
}

}  // namespace ui
