// The rate axis: the step search over 1, 2 and 5 times a power of ten, the
// grid lines' labels composed from their whole multiples of the step (no
// rounding of a computed value can show 139.49 for 139.5), and the pixel
// arithmetic of the plot.
#include "ui/history/chart_axis.h"

#include "numtext/numtext.h"

namespace ui {
namespace {

constexpr int32_t LOWEST_EXPONENT = -40;
constexpr int32_t HIGHEST_EXPONENT = 40;
constexpr long double RATE_LIMIT = 1e30L;      // no rate read is near it
constexpr long double FLAT_SPAN = 1e-6L;       // of the rates: narrower is flat
constexpr long double FLAT_WIDENING = 0.005L;  // of the rate, each side of a flat series

// The largest exponent e (within the bounds) with 10^e <= value.
int32_t ExponentBelow(long double value)
{
    int32_t exponent = LOWEST_EXPONENT;
    while (exponent < HIGHEST_EXPONENT && PowerOfTen(exponent + 1) <= value)
        ++exponent;
    return exponent;
}

int64_t Floor(long double value)
{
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
    char digits[64];  // least significant first
    int32_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole > 0);
    const int32_t decimals = exponent < 0 ? -exponent : 0;
    while (count <= decimals)
        digits[count++] = '0';
    size_t length = 0;
    auto put = [&](char c) {
        if (length + 1 < TICK_LABEL_CAPACITY)
            label[length++] = c;
    };
    for (int32_t i = count - 1; i >= 0; --i) {
        if (decimals > 0 && i == decimals - 1)
            put('.');
        put(digits[i]);
    }
    const bool zero = count == 1 && digits[0] == '0';
    for (int32_t i = 0; i < exponent && !zero; ++i)
        put('0');
    label[length] = '\0';
}

}  // namespace

RateAxis ChooseRateAxis(double low, double high, uint32_t maxIntervals)
{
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
    if (maxIntervals < 2)
        maxIntervals = 2;
    if (maxIntervals > AXIS_MAX_INTERVALS)
        maxIntervals = AXIS_MAX_INTERVALS;

    // A step of 10^(start + 1) already leaves fewer intervals than allowed,
    // give or take the two ends: the search ends by 5 x 10^(start + 1).
    const int32_t start = ExponentBelow((highest - lowest) / maxIntervals);
    constexpr uint32_t FACTORS[] = {1, 2, 5};
    constexpr int CANDIDATES = 9;
    RateAxis axis;
    for (int candidate = 0; candidate < CANDIDATES; ++candidate) {
        const int32_t exponent = start + candidate / 3;
        const uint32_t factor = FACTORS[candidate % 3];
        const long double step = factor * PowerOfTen(exponent);
        int64_t first = Floor(lowest / step);
        int64_t last = Ceil(highest / step);
        if (first < 0)
            first = 0;
        if (last <= first)
            last = first + 1;
        if (static_cast<uint64_t>(last - first) > maxIntervals) {
            if (candidate + 1 < CANDIDATES)
                continue;
            last = first + maxIntervals;
        }
        axis.count = static_cast<uint32_t>(last - first + 1);
        for (uint32_t i = 0; i < axis.count; ++i) {
            const uint64_t whole = static_cast<uint64_t>(first + i) * factor;
            axis.values[i] = static_cast<long double>(whole) * PowerOfTen(exponent);
            ComposeTickLabel(whole, exponent, axis.labels[i]);
        }
        axis.low = axis.values[0];
        axis.high = axis.values[axis.count - 1];
        break;
    }
    return axis;
}

void WidenForLabels(double* low, double* high, int32_t height, int32_t room)
{
    if (room <= 0 || height <= 4 * room || !(*high >= *low))
        return;
    const double extra = (*high - *low) * room / (height - 2 * room);
    *low = *low - extra > 0 ? *low - extra : 0;
    *high += extra;
}

int32_t RateToY(long double rate, const RateAxis& axis, int32_t top, int32_t bottom)
{
    if (!(axis.high > axis.low))
        return (top + bottom) / 2;
    const long double fraction = (rate - axis.low) / (axis.high - axis.low);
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
    const int64_t offset = (2 * (static_cast<int64_t>(day) - firstDay) * (right - left) + span) / (2 * span);
    return left + static_cast<int32_t>(offset);
}

}  // namespace ui
