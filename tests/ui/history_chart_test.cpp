// The rate history window's portable core: the rate axis fitted to the
// series, the time axis across the ranges, the pixels of the plot, the
// marked day moved by the keys, and the texts the chart shows and carries
// for each state of the window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ratedata/history/history_date.h"
#include "ui/history/chart_axis.h"
#include "ui/history/chart_texts.h"

namespace {

// Reads a date text into its day number through ReadDateText; a text that does not read fails the
// current test with that text shown and gives 0, so the checks that follow fail as well instead of
// going on with a guessed day.
int32_t Day(const char* text)
{
    int32_t day = 0;
    EXPECT_TRUE(ReadDateText(text, &day)) << text;
    return day;
}

// Copies only the first count entries of the axis's label array into strings, so EXPECT_EQ
// compares and prints the whole list; entries past count are never looked at.
std::vector<std::string> Labels(const ui::RateAxis& axis)
{
    return std::vector<std::string>(axis.labels, axis.labels + axis.count);
}

TEST(RateAxis, RoundGridLinesInsideTheSeriesRange)
{
    // One fitted axis: the series' lowest and highest rate, the plot height in pixels, the pixels
    // kept free for labels, the most grid lines allowed, and the labels wanted in order.
    struct Case {
        const char* what;
        double low, high;
        int32_t height, room;
        uint32_t lines;
        std::vector<std::string> labels;
    };
    // The same range can get different steps: 1.0812 to 1.0934 with six lines allowed takes a step
    // of 0.002 and six labels, but with three allowed takes 0.005 and only two. A flat series at
    // 150 is widened by 0.75 each side, so its labels run from 149.5 to 150.5.
    const Case cases[] = {
        {"the 2014 dollar in euros: no room left empty",
         1.449,
         1.493,
         200,
         0,
         6,
         {"1.45", "1.46", "1.47", "1.48", "1.49"}},
        {"yen to the euro", 139.56, 143.0, 300, 0, 5, {"140", "141", "142", "143"}},
        {"a step of 2", 1.0812, 1.0934, 300, 0, 6, {"1.082", "1.084", "1.086", "1.088", "1.090", "1.092"}},
        {"a step of 5", 1.0812, 1.0934, 300, 0, 3, {"1.085", "1.090"}},
        {"tiny rates", 0.00000712, 0.00000728, 300, 0, 4, {"0.00000715", "0.00000720", "0.00000725"}},
        {"large rates: a step of 200", 15810, 16390, 300, 0, 4, {"16000", "16200"}},
        {"a flat series: half a percent each side", 150, 150, 300, 0, 5, {"149.5", "150.0", "150.5"}},
        {"room for the labels above and below", 140, 150, 300, 30, 6, {"140", "142", "144", "146", "148", "150"}},
    };
    for (const Case& c : cases) {
        // The labels pin both the step and the digits shown: "1.090" keeps its last zero to match
        // its neighbours at a step of 0.002.
        const ui::RateAxis axis = ui::ChooseRateAxis(c.low, c.high, c.height, c.room, c.lines);
        EXPECT_EQ(Labels(axis), c.labels) << c.what;
        EXPECT_LE(axis.low, c.low) << c.what;
        EXPECT_GE(axis.high, c.high) << c.what;
    }
}

// Whatever the rates: the series and the labels' room fill the plot (a
// third at most is left for the labels, whose room is a sixth of it each
// side at most here), every grid line lies inside it, and there are no
// more than allowed.
TEST(RateAxis, TheSeriesFillsThePlot)
{
    // A sweep of 9 lows from 1e-12 to 1e15, 7 spreads, 4 heights and every allowed line count, so
    // the fit is checked at extreme magnitudes as well as everyday rates.
    for (double low : {1e-12, 0.0071, 0.5, 1.0, 1.449, 99.99, 141.23, 16000.0, 1e15})
        for (double spread : {1e-5, 0.01, 0.03, 0.3, 1.0, 7.0, 1000.0})
            for (int32_t height : {60, 130, 300, 900})
                for (uint32_t lines = 1; lines <= ui::AXIS_MAX_LINES; ++lines) {
                    // The spread is relative, so each magnitude gets the same shapes: a low of 1.0
                    // with a spread of 0.01 gives a high of 1.01.
                    const double high = low * (1 + spread);
                    // A sixth of the height each side: 300 pixels leave 50 above and 50 below, a
                    // third in all, which is what the two-thirds fill bound below allows for.
                    const int32_t room = height / 6;
                    const ui::RateAxis axis = ui::ChooseRateAxis(low, high, height, room, lines);
                    SCOPED_TRACE(std::to_string(low) + " to " + std::to_string(high) + ", " + std::to_string(height) +
                                 " px");
                    // ASSERT ends the whole test on failure, since the loop below reads values
                    // only up to count.
                    ASSERT_LE(axis.count, lines);
                    // The cast makes each bound comparison happen in long double.
                    EXPECT_LE(axis.low, static_cast<long double>(low));
                    EXPECT_GE(axis.high, static_cast<long double>(high));
                    // The share of the axis the series covers: 140 to 150 on an axis of 138 to 152
                    // fills 10/14, about 0.714, which passes; 1e-9 leaves room for rounding.
                    const long double filled = (high - low) / (axis.high - axis.low);
                    EXPECT_GE(filled, 2.0L / 3 - 1e-9L);
                    for (uint32_t i = 0; i < axis.count; ++i) {
                        EXPECT_GE(axis.values[i], axis.low);
                        EXPECT_LE(axis.values[i], axis.high);
                    }
                }
}

TEST(PlotPixels, RatesAndDaysInsideThePlot)
{
    // With no label room the axis is taken to run 140 to 150, as the first two checks confirm; row
    // 110 is its bottom and row 10 its top.
    const ui::RateAxis axis = ui::ChooseRateAxis(140, 150, 100, 0, 5);
    // RateToY counts rows up from the bottom: 145 is halfway, 50 rows above 110, giving 60.
    EXPECT_EQ(ui::RateToY(140, axis, 10, 110), 110);
    EXPECT_EQ(ui::RateToY(150, axis, 10, 110), 10);
    EXPECT_EQ(ui::RateToY(145, axis, 10, 110), 60);
    EXPECT_EQ(ui::RateToY(145.005, axis, 10, 110), 60);  // rounded
    // 145.07 lies 50.7 rows up, at row 59.3, which rounds to 59.
    EXPECT_EQ(ui::RateToY(145.07, axis, 10, 110), 59);   // 50.7 rows up: the nearer row, not the one below
    EXPECT_EQ(ui::RateToY(145.03, axis, 10, 110), 60);   // 50.3 rows up
    EXPECT_EQ(ui::RateToY(100, axis, 10, 110), 110);     // kept inside
    EXPECT_EQ(ui::RateToY(200, axis, 10, 110), 10);

    // DayToX puts the first day on the left column and the last on the right, rounding between:
    // 145 is halfway from 100 to 190, so 20 + 90 = 110.
    EXPECT_EQ(ui::DayToX(100, 100, 190, 20, 200), 20);
    EXPECT_EQ(ui::DayToX(190, 100, 190, 20, 200), 200);
    EXPECT_EQ(ui::DayToX(145, 100, 190, 20, 200), 110);
    // Three days across 100 columns: day 101 falls at 100/3, 33.3, rounded to 33.
    EXPECT_EQ(ui::DayToX(101, 100, 103, 0, 100), 33);    // 33.3
    EXPECT_EQ(ui::DayToX(102, 100, 103, 0, 100), 67);    // 66.7
    // A span of one day has no width to spread over, so its only day goes to the middle, (20 +
    // 200) / 2.
    EXPECT_EQ(ui::DayToX(100, 100, 100, 20, 200), 110);  // one day: the middle
    // Back from a column: every day's own column gives that day.
    for (int32_t day = 100; day <= 190; ++day)
        EXPECT_EQ(ui::XToDay(ui::DayToX(day, 100, 190, 20, 200), 100, 190, 20, 200), day);
    // 3650 days over 500 columns is 7.3 days a column, so the way back can only be exact to about
    // half of that, 3.65 days, checked as at most 4.
    for (int32_t day = 0; day <= 3650; ++day)  // 7.3 days to a column: within half a column
        EXPECT_LE(std::abs(ui::XToDay(ui::DayToX(day, 0, 3650, 0, 500), 0, 3650, 0, 500) - day), 4) << day;
    // Columns left or right of the plot give the first or the last day.
    EXPECT_EQ(ui::XToDay(-5, 100, 190, 20, 200), 100);
    EXPECT_EQ(ui::XToDay(500, 100, 190, 20, 200), 190);
}

// Each range the window offers, over the span its series covers, on a plot
// 500 pixels wide with labels needing 60: the step, the first labels, and
// ticks never nearer than the labels need.
TEST(TimeAxis, TicksToSuitTheRange)
{
    // The step of the ticks: unit and every together, as a tick every two weeks for WEEK and 2.
    struct Case {
        const char* what;
        const char* first;
        const char* last;
        ui::TickUnit unit;
        uint32_t every;
        std::vector<std::string> firstLabels;
    };
    // Each step is the smallest whose ticks lie 60 pixels apart on 500: across 90 days a day is
    // about 5.6 pixels, so a week is 39, too close, and two weeks 78. A month in a year is about
    // 42, so every second month; a year in ten years is about 50, so every second year. Two days
    // leave no room for a tick, and nothing is pinned.
    const Case cases[] = {
        {"30 days", "2025-05-27", "2025-06-25", ui::TickUnit::WEEK, 1, {"2 Jun", "9 Jun", "16 Jun", "23 Jun"}},
        {"90 days", "2025-03-28", "2025-06-25", ui::TickUnit::WEEK, 2, {"31 Mar", "14 Apr", "28 Apr"}},
        {"1 year", "2024-06-26", "2025-06-25", ui::TickUnit::MONTH, 2, {"Jul", "Sep", "Nov", "2025"}},
        {"5 years", "2020-06-26", "2025-06-25", ui::TickUnit::YEAR, 1, {"2021", "2022", "2023", "2024"}},
        {"10 years", "2015-06-28", "2025-06-25", ui::TickUnit::YEAR, 2, {"2016", "2018", "2020"}},
        {"a 1-year range holding 61 days",
         "2014-02-06",
         "2014-05-06",
         ui::TickUnit::WEEK,
         2,
         {"17 Feb", "3 Mar", "17 Mar"}},
        {"two days", "2025-06-24", "2025-06-25", ui::TickUnit::WEEK, 1, {}},
    };
    for (const Case& c : cases) {
        // Both ends are read anew for each case, as days counted the same way as the plot's.
        const ui::TimeAxis axis = ui::ChooseTimeAxis(Day(c.first), Day(c.last), 500, 60);
        EXPECT_EQ(axis.unit, c.unit) << c.what;
        EXPECT_EQ(axis.every, c.every) << c.what;
        const std::vector<std::string> labels(axis.labels, axis.labels + axis.count);
        // Only the first labels are pinned; the rest need only keep inside the span and apart.
        ASSERT_GE(labels.size(), c.firstLabels.size()) << c.what;
        EXPECT_EQ(std::vector<std::string>(labels.begin(), labels.begin() + c.firstLabels.size()), c.firstLabels)
            << c.what;
        // Every tick lies inside the span and each one is far enough from the one before.
        for (uint32_t i = 0; i < axis.count; ++i) {
            EXPECT_GE(axis.days[i], Day(c.first)) << c.what;
            EXPECT_LE(axis.days[i], Day(c.last)) << c.what;
            if (i > 0) {
                // The gap is measured in pixels through DayToX, exactly as the plot places the
                // ticks.
                const int32_t apart = ui::DayToX(axis.days[i], Day(c.first), Day(c.last), 0, 500) -
                    ui::DayToX(axis.days[i - 1], Day(c.first), Day(c.last), 0, 500);
                EXPECT_GE(apart, 60 - 6) << c.what << ": " << axis.labels[i];  // months differ in length
            }
        }
    }
}

// Five days of yen to the euro: the lowest rate twice (the first is marked),
// the highest in the middle, the latest last.
HistoryPoint FIXTURE[] = {
    {16196 - 4, 140.5}, {16196 - 3, 139.56}, {16196 - 2, 143.0}, {16196 - 1, 139.56}, {16196, 141.2349},
};

// The fixture's view: a series outcome over a range of 5 days, today one day after the last point,
// and the main window's subject holding an amount of 100 shown with 2 decimals, which the
// readout's amount line uses.
ui::HistoryView FixtureView()
{
    ui::HistoryView view;
    view.pair = HistoryPair{CurrencyCodeOf("EUR"), CurrencyCodeOf("JPY")};
    view.days = 5;
    // Day 16196 shows as the last day of the fixture in every text below, and 16197 as the day
    // after it.
    view.today = 16197;  // the day after the last
    view.outcome = HistoryOutcome::SERIES;
    view.count = 5;
    view.points = FIXTURE;
    view.subject.amount = 100;
    view.subject.amountHeld = true;
    view.subject.decimals = 2;
    return view;
}

std::string Summary(const ui::HistoryView& view)
{
    // The summary is composed into a buffer of CHART_SUMMARY_CAPACITY and read back as a
    // terminated string.
    char text[ui::CHART_SUMMARY_CAPACITY];
    ui::ComposeChartSummary(view, text);
    return text;
}

TEST(ChartTexts, SeriesTitleLabelsAndSummary)
{
    const ui::HistoryView view = FixtureView();
    // The lowest rate, 139.56, comes at indexes 1 and 3 and the first is marked; the highest,
    // 143.0, is at index 2.
    const ui::ChartLabels labels = ui::ComposeChartLabels(view);
    EXPECT_EQ(labels.lowest, 1u);
    EXPECT_EQ(labels.highest, 2u);
    EXPECT_EQ(ui::ContentOf(view), ui::ChartContent::SERIES);
    EXPECT_FALSE(ui::OffersRetry(view));
    // The summary is the title, then the latest, the highest and the lowest rate, each with three
    // decimals, on lines joined by CR LF.
    EXPECT_EQ(Summary(view),
              "EUR/JPY: JPY per EUR, 2014-05-02 to 2014-05-06\r\n"
              "Latest 141.235 on 2014-05-06\r\n"  // rounded, not cut
              "High 143.000 on 2014-05-04\r\n"
              "Low 139.560 on 2014-05-03");

    // Equal highest rates, here of exactly 1: the first is marked, with a
    // rate of 1's six digits.
    HistoryPoint near1[] = {{16196 - 4, 0.985}, {16196 - 3, 1.0}, {16196 - 2, 0.99}, {16196 - 1, 1.0}, {16196, 0.9}};
    // The copy keeps every other field of the fixture, including a count of 5, which matches
    // near1.
    ui::HistoryView tied = view;
    tied.points = near1;
    const ui::ChartLabels tiedLabels = ui::ComposeChartLabels(tied);
    // 1.0 is at indexes 1 and 3; index 1 is marked, and the rate is shown with five decimals, six
    // digits in all.
    EXPECT_EQ(tiedLabels.highest, 1u);
    EXPECT_STREQ(tiedLabels.high, "High 1.00000 on 2014-05-03");
}

// The lines under the title: the kept series and why, an old newest rate,
// a history shorter than its range.
TEST(ChartTexts, NoticesTellTheSpanReallyCovered)
{
    struct Case {
        const char* what;
        uint32_t days;
        int32_t today;
        bool kept;
        HistoryOutcome outcome;
        std::vector<std::string> notices;
    };
    // The newest point is day 16196: a today 7 days later gives no notice, 8 days later does. With
    // today 16197, 12 days begin at 16185, 7 days before the first point at 16192, which is still
    // whole; 13 days reach 8 days before, and the notice comes.
    const Case cases[] = {
        {"whole and recent", 5, 16197, false, HistoryOutcome::SERIES, {}},
        {"a week old: still recent", 5, 16196 + 7, false, HistoryOutcome::SERIES, {}},
        {"old", 5, 16196 + 8, false, HistoryOutcome::SERIES, {"The newest rate here is from 2014-05-06."}},
        {"a week short: still whole", 12, 16197, false, HistoryOutcome::SERIES, {}},
        {"short", 13, 16197, false, HistoryOutcome::SERIES, {"History from 2014-05-02 only."}},
        {"old and short",
         365,
         20264,
         false,
         HistoryOutcome::SERIES,
         {"The newest rate here is from 2014-05-06.", "History from 2014-05-02 only."}},
        {"kept, the service unreachable",
         5,
         16197,
         true,
         HistoryOutcome::UNREACHABLE,
         {"Saved on 2014-05-07; the rate service cannot be reached."}},
        {"kept, the service silent",
         5,
         16197,
         true,
         HistoryOutcome::NO_ANSWER,
         {"Saved on 2014-05-07; the rate service did not answer."}},
    };
    for (const Case& c : cases) {
        ui::HistoryView view = FixtureView();
        view.days = c.days;
        view.today = c.today;
        view.kept = c.kept;
        // The saved day only shows in the notice of a kept series.
        view.savedDay = 16197;
        view.outcome = c.outcome;
        const ui::Notices notices = ui::ComposeNotices(view);
        EXPECT_EQ(std::vector<std::string>(notices.lines, notices.lines + notices.count), c.notices) << c.what;
        // Retry is offered exactly when the series shown is a kept one.
        EXPECT_EQ(ui::OffersRetry(view), c.kept) << c.what;
    }
}

TEST(ChartTexts, OneLineForEveryOtherState)
{
    struct Case {
        const char* what;
        bool pair, loading;
        HistoryOutcome outcome;
        uint32_t status;
        const char* missing;
        bool retry;
        const char* summary;
    };
    // Each state without a series shows a single line under the title, or alone when no pair is
    // chosen; retry is offered after each failed answer but not without a pair or while loading.
    const Case cases[] = {
        {"no pair", false, false, HistoryOutcome::SERIES, 0, nullptr, false,
         "Choose two currencies with a rate in the Kelvix window."},
        {"loading", true, true, HistoryOutcome::SERIES, 0, nullptr, false,
         "EUR/JPY: JPY per EUR, last 30 days\r\nLoading the rate history..."},
        {"unreachable", true, false, HistoryOutcome::UNREACHABLE, 0, nullptr, true,
         "EUR/JPY: JPY per EUR, last 30 days\r\nThe rate service cannot be reached."},
        {"no answer", true, false, HistoryOutcome::NO_ANSWER, 0, nullptr, true,
         "EUR/JPY: JPY per EUR, last 30 days\r\nThe rate service did not answer within 15 seconds."},
        {"a currency named missing", true, false, HistoryOutcome::NOT_FOUND, 404, "JPY", true,
         "EUR/JPY: JPY per EUR, last 30 days\r\nThe rate service has no rate history of JPY."},
        {"none named", true, false, HistoryOutcome::NOT_FOUND, 404, nullptr, true,
         "EUR/JPY: JPY per EUR, last 30 days\r\nThe rate service has no history for EUR/JPY."},
        {"error status", true, false, HistoryOutcome::ERROR_STATUS, 503, nullptr, true,
         "EUR/JPY: JPY per EUR, last 30 days\r\nThe rate service answered with an error (HTTP 503)."},
        {"unusable", true, false, HistoryOutcome::UNUSABLE, 200, nullptr, true,
         "EUR/JPY: JPY per EUR, last 30 days\r\nThe rate service sent a history that cannot be read."},
        {"empty", true, false, HistoryOutcome::EMPTY, 200, nullptr, true,
         "EUR/JPY: JPY per EUR, last 30 days\r\nThe rate service has no rates for EUR/JPY in the last 30 days."},
    };
    for (const Case& c : cases) {
        ui::HistoryView view = FixtureView();
        view.days = 30;
        // A default HistoryPair stands for no pair chosen.
        view.pair = c.pair ? view.pair : HistoryPair{};
        view.loading = c.loading;
        view.outcome = c.outcome;
        view.status = c.status;
        // A case with no currency named sets 0, and the not-found text then names the pair
        // instead.
        view.missing = c.missing ? CurrencyCodeFromText(c.missing) : 0;
        EXPECT_EQ(ui::ContentOf(view), ui::ChartContent::LINE) << c.what;
        EXPECT_EQ(ui::OffersRetry(view), c.retry) << c.what;
        EXPECT_EQ(Summary(view), c.summary) << c.what;
    }
}

TEST(ChartTexts, RangeNames)
{
    const struct {
        uint32_t days;
        const char* name;
        const char* title;
    } cases[] = {
        {30, "30 days", "last 30 days"},   {90, "90 days", "last 90 days"},     {365, "1 year", "last year"},
        {1825, "5 years", "last 5 years"}, {3650, "10 years", "last 10 years"},
    };
    // ComposeRangeName gives the range's short name and the title its longer form; 365 days become
    // "1 year" and "last year".
    for (const auto& c : cases) {
        ui::ChartLine name;
        ui::ComposeRangeName(c.days, name);
        EXPECT_STREQ(name, c.name);
        ui::HistoryView view = FixtureView();
        view.days = c.days;
        // A loading view, so the title is checked in a state where it is shown without a series.
        view.loading = true;
        ui::ChartLine title;
        ui::ComposeChartTitle(view, title);
        EXPECT_EQ(std::string(title), std::string("EUR/JPY: JPY per EUR, ") + c.title);
    }
}

// The marked day's readout, with the main window's amount and decimals.
TEST(ChartTexts, ReadoutOfTheMarkedDay)
{
    struct Case {
        const char* what;
        int32_t marked;
        bool amountHeld;
        double amount;
        uint32_t decimals;
        std::vector<std::string> lines;
    };
    // The marked index is into the fixture. The change is from the first day's 140.5: 143.0 gives
    // +2.5, and 2.5/140.5 is 1.779%, shown as +1.78%; 139.56 gives -0.94, -0.669%, shown as
    // -0.67%. The amount line multiplies: 100 x 143 gives 14,300.00 with two decimals and
    // thousands separators. Without a held amount the readout has three lines, and with no day
    // marked it has none.
    const Case cases[] = {
        {"the highest day",
         2,
         true,
         100,
         2,
         {"2014-05-04", "1 EUR = 143.000 JPY", "Change since 2014-05-02: +2.500 (+1.78%)",
          "100 EUR = 14,300.00 JPY on 2014-05-04"}},
        {"a fall, no decimals",
         1,
         true,
         1234.5,
         0,
         {"2014-05-03", "1 EUR = 139.560 JPY", "Change since 2014-05-02: -0.940 (-0.67%)",
          "1,234.5 EUR = 172,286 JPY on 2014-05-03"}},  // 172,286.82 cut, as the main window cuts
        {"the first day itself",
         0,
         true,
         1,
         4,
         {"2014-05-02", "1 EUR = 140.500 JPY", "Change since 2014-05-02: +0.000 (+0.00%)",
          "1 EUR = 140.5000 JPY on 2014-05-02"}},
        {"no amount in the main window",
         4,
         false,
         0,
         2,
         {"2014-05-06", "1 EUR = 141.235 JPY", "Change since 2014-05-02: +0.735 (+0.52%)"}},
        {"no day marked", -1, true, 100, 2, {}},
    };
    for (const Case& c : cases) {
        ui::HistoryView view = FixtureView();
        view.marked = c.marked;
        view.subject.amountHeld = c.amountHeld;
        view.subject.amount = c.amount;
        view.subject.decimals = c.decimals;
        const ui::Readout readout = ui::ComposeReadout(view);
        EXPECT_EQ(std::vector<std::string>(readout.lines, readout.lines + readout.count), c.lines) << c.what;
    }
    ui::HistoryView view = FixtureView();
    view.marked = 2;
    // The readout lines follow the summary's Low line.
    EXPECT_NE(Summary(view).find("\r\nLow 139.560 on 2014-05-03\r\n2014-05-04\r\n1 EUR = 143.000 JPY\r\n"),
              std::string::npos)
        << "the summary carries the marked day";
}

TEST(ChartTexts, TheSeriesCopiedAsTwoColumns)
{
    ui::HistoryView view = FixtureView();
    std::vector<char> text(ui::SERIES_COPY_LIMIT);
    // Dates and rates as comma-separated rows under a header; rates are written without padding,
    // so 143.0 becomes "143".
    const uint32_t length = ui::ComposeSeriesCopy(view, text.data(), ui::SERIES_COPY_LIMIT);
    EXPECT_EQ(std::string(text.data(), length),
              "date,rate\r\n2014-05-02,140.5\r\n2014-05-03,139.56\r\n2014-05-04,143\r\n2014-05-05,139.56\r\n"
              "2014-05-06,141.2349\r\n");
    // Forty characters hold the header, 11, and the first row, 18, but not the second: the text
    // would be cut, so nothing is written and 0 is returned.
    EXPECT_EQ(ui::ComposeSeriesCopy(view, text.data(), 40), 0u) << "cut";
    view.loading = true;
    // While loading no series is shown, so there is nothing to copy.
    EXPECT_EQ(ui::ComposeSeriesCopy(view, text.data(), ui::SERIES_COPY_LIMIT), 0u) << "no series shown";
}

// Left and Right move a day that has a rate, Page Up and Page Down a month,
// Home and End to the ends; with none marked, the last day is marked.
TEST(MarkedDay, MovedByTheKeys)
{
    // Weekdays only, from Monday 2025-01-06 to Friday 2025-03-28.
    std::vector<HistoryPoint> points;
    // Day 0 was a Thursday, so day + 3 counts from Monday: day 0 gives 3, Saturday (day 2) gives 5
    // and Sunday 6, and only the five weekdays are kept.
    for (int32_t day = Day("2025-01-06"); day <= Day("2025-03-28"); ++day)
        if ((day + 3) % 7 < 5)  // 1970-01-01 was a Thursday
            points.push_back({day, 1.0 + day % 10 / 100.0});
    // Built from scratch: moving the mark reads only the points and the marked index.
    ui::HistoryView view;
    view.pair = HistoryPair{CurrencyCodeOf("EUR"), CurrencyCodeOf("USD")};
    view.outcome = HistoryOutcome::SERIES;
    view.points = points.data();
    view.count = static_cast<uint32_t>(points.size());
    struct Case {
        const char* what;
        const char* from;  // null: none marked
        ui::MarkMove move;
        const char* to;
    };
    const Case cases[] = {
        {"none marked: the last day", nullptr, ui::MarkMove::EARLIER_DAY, "2025-03-28"},
        {"none marked, Home", nullptr, ui::MarkMove::FIRST_DAY, "2025-01-06"},
        {"a day earlier over the weekend", "2025-02-10", ui::MarkMove::EARLIER_DAY, "2025-02-07"},
        {"a day later over the weekend", "2025-02-07", ui::MarkMove::LATER_DAY, "2025-02-10"},
        {"no earlier day", "2025-01-06", ui::MarkMove::EARLIER_DAY, "2025-01-06"},
        {"no later day", "2025-03-28", ui::MarkMove::LATER_DAY, "2025-03-28"},
        {"a month earlier", "2025-03-14", ui::MarkMove::EARLIER_MONTH, "2025-02-14"},
        {"a month earlier onto a Sunday: the Friday before", "2025-02-12", ui::MarkMove::EARLIER_MONTH, "2025-01-10"},
        {"a month later onto a Saturday: the Monday after", "2025-01-08", ui::MarkMove::LATER_MONTH, "2025-02-10"},
        {"the 31st a month later: the month's last day", "2025-01-31", ui::MarkMove::LATER_MONTH, "2025-02-28"},
        {"a month earlier than the first", "2025-01-20", ui::MarkMove::EARLIER_MONTH, "2025-01-06"},
        {"a month later than the last", "2025-03-10", ui::MarkMove::LATER_MONTH, "2025-03-28"},
        {"End", "2025-01-20", ui::MarkMove::LAST_DAY, "2025-03-28"},
        {"Home", "2025-01-20", ui::MarkMove::FIRST_DAY, "2025-01-06"},
    };
    for (const Case& c : cases) {
        // A mark is set as the index of the point nearest the given day; with none marked, -1.
        view.marked = c.from ? static_cast<int32_t>(ui::PointNearestDay(points.data(), view.count, Day(c.from))) : -1;
        // A month move that lands on a day without a rate goes on in the move's own direction, and
        // the 31st lands on a shorter month's last day; moves past either end stop at that end.
        const int32_t moved = ui::MovedMark(view, c.move);
        ASSERT_GE(moved, 0) << c.what;
        char date[DATE_TEXT_CAPACITY];
        ComposeDateText(points[moved].day, date);
        EXPECT_STREQ(date, c.to) << c.what;
    }
    // With no points there is no day to mark, even for End.
    view.count = 0;
    EXPECT_EQ(ui::MovedMark(view, ui::MarkMove::LAST_DAY), -1) << "no series";
}

}  // namespace
