// The rate axis of the history chart and the places of its points
// (portable): grid lines at round rates, 1, 2 or 5 times a power of ten
// apart, whose labels are written exactly from whole numbers; and the pixel
// of a rate and of a day.
#ifndef KELVIX_UI_CHART_AXIS_H
#define KELVIX_UI_CHART_AXIS_H

#include <cstddef>
#include <cstdint>

namespace ui {

constexpr uint32_t AXIS_MAX_INTERVALS = 10;
constexpr size_t TICK_LABEL_CAPACITY = 48;

struct RateAxis {
    uint32_t count = 0;             // grid lines, lowest first (2 or more)
    long double low = 0, high = 1;  // the rates of the first and last grid line
    long double values[AXIS_MAX_INTERVALS + 1] = {};
    char labels[AXIS_MAX_INTERVALS + 1][TICK_LABEL_CAPACITY] = {};
};

// Grid lines from at or below low up to at or above high (0 < low <= high,
// both finite; rates above 10^30 count as 10^30), at most maxIntervals (2 to AXIS_MAX_INTERVALS) intervals
// apart, with the smallest round step that allows it. A range narrower than
// a millionth of its rates is widened to half a percent each side, so a
// flat series has grid lines around it; the axis never goes below 0.
RateAxis ChooseRateAxis(double low, double high, uint32_t maxIntervals);

// The range to give ChooseRateAxis so that `room` pixels stay free above the
// highest and below the lowest rate in a plot `height` pixels high (for the
// labels of the highest and lowest points); never below 0.
void WidenForLabels(double* low, double* high, int32_t height, int32_t room);

// The pixel row of rate in a plot from top to bottom (the axis's high to
// its low), rounded, never outside the plot.
int32_t RateToY(long double rate, const RateAxis& axis, int32_t top, int32_t bottom);

// The pixel column of day in a plot from left (firstDay) to right (lastDay);
// the middle when the two days are one.
int32_t DayToX(int32_t day, int32_t firstDay, int32_t lastDay, int32_t left, int32_t right);

}  // namespace ui

#endif
