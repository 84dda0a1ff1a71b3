// The axes of the history chart and the places of its points (portable):
// the rate axis fitted to the series, with grid lines at round rates (1, 2
// or 5 times a power of ten apart) whose labels are written exactly from
// whole numbers; the time axis with ticks at weeks, months or years to suit
// the span; and the pixel of a rate and of a day.
#ifndef KELVIX_UI_CHART_AXIS_H
#define KELVIX_UI_CHART_AXIS_H

#include <cstddef>
#include <cstdint>

#include "ratedata/history/history_series.h"

namespace ui {

constexpr uint32_t AXIS_MAX_LINES = 12;
constexpr size_t TICK_LABEL_CAPACITY = 48;

struct RateAxis {
    long double low = 0, high = 1;  // the rates at the plot's bottom and top
    uint32_t count = 0;             // grid lines between them, lowest first
    long double values[AXIS_MAX_LINES] = {};
    char labels[AXIS_MAX_LINES][TICK_LABEL_CAPACITY] = {};
};

// The rate axis of a series from low to high (0 < low <= high, finite;
// rates above 10^30 count as 10^30) drawn `height` pixels high with `room`
// pixels kept free above its highest and below its lowest rate (for their
// labels; none when the plot is too low for it): nothing else is left empty.
// A series flatter than a millionth of its rates is drawn in the middle of
// half a percent each side. Never below 0. Grid lines at the round rates
// inside it, the smallest step that gives no more than maxLines (1 to
// AXIS_MAX_LINES).
RateAxis ChooseRateAxis(double low, double high, int32_t height, int32_t room, uint32_t maxLines);

// The pixel row of rate in a plot from top to bottom (the axis's high to
// its low), rounded, never outside the plot.
int32_t RateToY(long double rate, const RateAxis& axis, int32_t top, int32_t bottom);

// The pixel column of day in a plot from left (firstDay) to right (lastDay);
// the middle when the two days are one.
int32_t DayToX(int32_t day, int32_t firstDay, int32_t lastDay, int32_t left, int32_t right);

// The day at a pixel column of such a plot, rounded, within the two days.
int32_t XToDay(int32_t x, int32_t firstDay, int32_t lastDay, int32_t left, int32_t right);

// A plot and where its points go.
struct PlotArea {
    int32_t left, top, right, bottom;
};
struct PlotPoint {
    int32_t x, y;
};

// The line of count points (oldest first) on the plot, as few points as
// draw it alike: of the points that fall into one pixel column, the highest
// and the lowest in the order they come. At most count points into line.
uint32_t PlotLine(const HistoryPoint* points, uint32_t count, const RateAxis& axis, const PlotArea& plot,
                  PlotPoint* line);

constexpr uint32_t TIME_TICK_CAPACITY = 40;
constexpr size_t TIME_LABEL_CAPACITY = 8;

// What a time tick marks.
enum class TickUnit { WEEK, MONTH, YEAR };

struct TimeAxis {
    TickUnit unit = TickUnit::WEEK;
    uint32_t every = 1;  // weeks, months or years between two ticks
    uint32_t count = 0;
    int32_t days[TIME_TICK_CAPACITY] = {};
    char labels[TIME_TICK_CAPACITY][TIME_LABEL_CAPACITY] = {};
};

// Ticks from firstDay to lastDay: Mondays ("12 May"), first days of months
// ("May"; a January as its year, "2025") or New Year's Days ("2025"), the
// finest of 1 or 2 weeks, 1, 2, 3 or 6 months, 1, 2, 5 or 10 years whose
// ticks stand at least `spacing` pixels apart on a plot `width` pixels wide.
// None when the two days are one.
TimeAxis ChooseTimeAxis(int32_t firstDay, int32_t lastDay, int32_t width, int32_t spacing);

}  // namespace ui

#endif
