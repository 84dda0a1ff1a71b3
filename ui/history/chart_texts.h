// The texts of the rate history window (portable): its title, the notice
// lines under it, the one line shown instead of a chart, the labels of the
// latest, highest and lowest rates, the marked day's readout, the summary of
// all of them that the chart carries as its window text (for screen readers
// and tests), and the series as text for the clipboard. Rates are rounded
// to six significant digits.
#ifndef KELVIX_UI_CHART_TEXTS_H
#define KELVIX_UI_CHART_TEXTS_H

#include <cstddef>
#include <cstdint>

#include "ratedata/history/history_date.h"
#include "ui/history/history_view.h"

namespace ui {

constexpr size_t CHART_LINE_CAPACITY = 96;
using ChartLine = char[CHART_LINE_CAPACITY];

// "EUR/JPY: JPY per EUR, 2014-02-06 to 2014-05-06" for a series shown, with
// the range asked for ("last 90 days") otherwise; empty without a pair.
void ComposeChartTitle(const HistoryView& view, ChartLine& text);

// "30 days", "90 days", "1 year", "5 years", "10 years".
void ComposeRangeName(uint32_t days, ChartLine& text);

// The lines under the title of a series shown: that it is the kept one and
// why, that its newest rate is old, that it begins later than its range.
constexpr uint32_t NOTICE_CAPACITY = 3;
struct Notices {
    uint32_t count = 0;
    ChartLine lines[NOTICE_CAPACITY] = {};
};
Notices ComposeNotices(const HistoryView& view);

// The one line shown instead of a chart.
void ComposeStatusLine(const HistoryView& view, ChartLine& text);

// The labels of a series: where its lowest, highest and latest points are
// (the first of equal rates) and their texts.
struct ChartLabels {
    uint32_t lowest = 0, highest = 0;
    ChartLine latest = "";  // "Latest 141.230 on 2014-05-06"
    ChartLine high = "";    // "High 143.000 on 2014-05-04"
    ChartLine low = "";     // "Low 139.560 on 2014-05-03"
};
ChartLabels ComposeChartLabels(const HistoryView& view);

// The marked day: its date; "1 EUR = 171.339 JPY"; the change since the
// first day shown, "Change since 2025-02-26: +2.331 (+1.38%)"; and, with an
// amount held in the main window, "100 EUR = 17,133.90 JPY on 2025-05-14"
// (the amount cut to the main window's decimals).
constexpr uint32_t READOUT_LINES = 4;
struct Readout {
    uint32_t count = 0;  // 0: no day marked
    ChartLine lines[READOUT_LINES] = {};
};
Readout ComposeReadout(const HistoryView& view);

// Every line of the summary, each ended by CR LF.
constexpr size_t CHART_SUMMARY_CAPACITY = (1 + NOTICE_CAPACITY + 3 + READOUT_LINES) * (CHART_LINE_CAPACITY + 2);

// The title, then the notices and the labels (latest, high, low) and the
// readout of a series, or the status line; one to a line.
void ComposeChartSummary(const HistoryView& view, char (&text)[CHART_SUMMARY_CAPACITY]);

// The series shown as text a spreadsheet pastes as two columns: "date,rate",
// then a line for each day, CR LF after each; rates with the ten
// significant digits the service sends.
constexpr uint32_t SERIES_COPY_LIMIT = 11 + HISTORY_POINT_CAPACITY * (HISTORY_DATE_LENGTH + 1 + 24 + 2) + 1;
// Writes it into text (capacity bytes, NUL-terminated) and returns its
// length; 0 without a series shown or when it does not fit.
uint32_t ComposeSeriesCopy(const HistoryView& view, char* text, uint32_t capacity);

}  // namespace ui

#endif
