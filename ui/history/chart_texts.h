// The texts of the rate history window (portable): its title, the one line
// shown instead of a chart, the labels of the latest, highest and lowest
// rates and the first and last dates, and the summary of all of them that
// the chart carries as its window text (for screen readers and tests).
// Rates are written with numtext to six significant digits of the series'
// highest rate, cut like every number Kelvix shows.
#ifndef KELVIX_UI_CHART_TEXTS_H
#define KELVIX_UI_CHART_TEXTS_H

#include <cstddef>
#include <cstdint>

#include "ratedata/history/history_date.h"
#include "ui/history/history_view.h"

namespace ui {

constexpr size_t CHART_LINE_CAPACITY = 80;
// Every line of the summary, each ended by CR LF.
constexpr size_t CHART_SUMMARY_CAPACITY = 6 * (CHART_LINE_CAPACITY + 2);

// The decimals that show six significant digits of highest (at most 15).
uint32_t RateDecimals(double highest);

// rate with that many decimals, cut, without the sign's blank.
void ComposeRateText(double rate, uint32_t decimals, char (&text)[CHART_LINE_CAPACITY]);

// "EUR/JPY, last 90 days"; empty when the view has no pair.
void ComposeChartTitle(const HistoryView& view, char (&text)[CHART_LINE_CAPACITY]);

// The line shown in place of a chart: no pair, loading, or the outcome of
// an answer without a series. Empty when the view shows a series.
void ComposeStatusLine(const HistoryView& view, char (&text)[CHART_LINE_CAPACITY]);

// The labels of a series (a view whose content is SERIES).
struct ChartLabels {
    uint32_t lowest = 0, highest = 0;       // the marked points: the first of equal rates
    char latest[CHART_LINE_CAPACITY] = "";  // "Latest 141.230 on 2014-05-06"
    char high[CHART_LINE_CAPACITY] = "";    // "High 143.000 on 2014-03-07"
    char low[CHART_LINE_CAPACITY] = "";     // "Low 139.560 on 2014-02-10"
    char firstDate[DATE_TEXT_CAPACITY] = "";
    char lastDate[DATE_TEXT_CAPACITY] = "";
};
ChartLabels ComposeChartLabels(const HistoryView& view);

// The title and either the status line or the labels (latest, high, low,
// first date, last date), one to a line.
void ComposeChartSummary(const HistoryView& view, char (&text)[CHART_SUMMARY_CAPACITY]);

}  // namespace ui

#endif
