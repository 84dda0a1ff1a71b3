// The rate history window's portable core: the rate axis and the pixels of
// the plot, the decimals and texts of the rates shown, and the summary the
// chart carries for each state of the window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/history/chart_axis.h"
#include "ui/history/chart_texts.h"

namespace {

std::vector<std::string> Labels(const ui::RateAxis& axis)
{
    return std::vector<std::string>(axis.labels, axis.labels + axis.count);
}

TEST(RateAxis, RoundStepsWithExactLabels)
{
    struct Case {
        const char* what;
        double low, high;
        uint32_t intervals;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {"yen to the euro", 139.56, 143.0, 5, {"139", "140", "141", "142", "143"}},
        {"dollars to the euro: a step of 5", 1.0812, 1.0934, 6, {"1.080", "1.085", "1.090", "1.095"}},
        {"tiny rates",
         0.00000712,
         0.00000728,
         4,
         {"0.00000710", "0.00000715", "0.00000720", "0.00000725", "0.00000730"}},
        {"large rates: a step of 200", 15810, 16390, 4, {"15800", "16000", "16200", "16400"}},
        {"never below zero", 0.2, 10, 5, {"0", "2", "4", "6", "8", "10"}},
        {"a flat series: half a percent each side", 150, 150, 5, {"149.0", "149.5", "150.0", "150.5", "151.0"}},
        {"fewer than two intervals count as two", 139.56, 143.0, 1, {"135", "140", "145"}},
    };
    for (const Case& c : cases) {
        const ui::RateAxis axis = ui::ChooseRateAxis(c.low, c.high, c.intervals);
        EXPECT_EQ(Labels(axis), c.labels) << c.what;
        ASSERT_GE(axis.count, 2u) << c.what;
        EXPECT_LE(axis.low, c.low) << c.what;
        EXPECT_GE(axis.high, c.high) << c.what;
    }
}

// Whatever the rates, the axis holds them in at most the intervals allowed.
TEST(RateAxis, AlwaysHoldsTheRangeWithinTheIntervals)
{
    for (double low : {1e-12, 0.0071, 0.5, 1.0, 99.99, 141.23, 16000.0, 1e15})
        for (double spread : {0.0, 1e-9, 0.01, 0.3, 1.0, 7.0, 1000.0})
            for (uint32_t intervals = 2; intervals <= ui::AXIS_MAX_INTERVALS; ++intervals) {
                const double high = low * (1 + spread);
                const ui::RateAxis axis = ui::ChooseRateAxis(low, high, intervals);
                ASSERT_GE(axis.count, 2u);
                EXPECT_LE(axis.count - 1, intervals) << low << " to " << high;
                EXPECT_LE(axis.low, static_cast<long double>(low)) << low << " to " << high;
                EXPECT_GE(axis.high, static_cast<long double>(high)) << low << " to " << high;
            }
}

TEST(PlotPixels, RatesAndDaysInsideThePlot)
{
    const ui::RateAxis axis = ui::ChooseRateAxis(140, 150, 5);  // 140 to 150
    EXPECT_EQ(ui::RateToY(140, axis, 10, 110), 110);
    EXPECT_EQ(ui::RateToY(150, axis, 10, 110), 10);
    EXPECT_EQ(ui::RateToY(145, axis, 10, 110), 60);
    EXPECT_EQ(ui::RateToY(145.005, axis, 10, 110), 60);  // rounded
    EXPECT_EQ(ui::RateToY(100, axis, 10, 110), 110);     // kept inside
    EXPECT_EQ(ui::RateToY(200, axis, 10, 110), 10);

    EXPECT_EQ(ui::DayToX(100, 100, 190, 20, 200), 20);
    EXPECT_EQ(ui::DayToX(190, 100, 190, 20, 200), 200);
    EXPECT_EQ(ui::DayToX(145, 100, 190, 20, 200), 110);
    EXPECT_EQ(ui::DayToX(101, 100, 103, 0, 100), 33);    // 33.3
    EXPECT_EQ(ui::DayToX(102, 100, 103, 0, 100), 67);    // 66.7
    EXPECT_EQ(ui::DayToX(100, 100, 100, 20, 200), 110);  // one day: the middle

    double low = 140;
    double high = 150;
    ui::WidenForLabels(&low, &high, 200, 20);  // 20 px of 160 for 10: 1.25 each side
    EXPECT_DOUBLE_EQ(low, 138.75);
    EXPECT_DOUBLE_EQ(high, 151.25);
    low = 0.5;
    ui::WidenForLabels(&low, &high, 200, 20);
    EXPECT_EQ(low, 0);  // never below zero
}

TEST(RateTexts, SixSignificantDigitsOfTheHighestCut)
{
    struct Case {
        double highest;
        uint32_t decimals;
        double rate;
        const char* text;
    };
    const Case cases[] = {
        {141.23, 3, 139.5678, "139.567"},   {1.0934, 5, 1.0812, "1.08120"},          {16390, 1, 15810.27, "15810.2"},
        {123456, 0, 99999.9, "99999"},      {1234567, 0, 1234567, "1234567"},        {0.8123, 6, 0.8123, "0.812300"},
        {0.0071, 8, 0.00712, "0.00712000"}, {1e-13, 15, 1e-13, "0.000000000000100"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::RateDecimals(c.highest), c.decimals) << c.highest;
        char text[ui::CHART_LINE_CAPACITY];
        ui::ComposeRateText(c.rate, c.decimals, text);
        EXPECT_STREQ(text, c.text);
    }
}

// Five days of yen to the euro: the lowest rate twice (the first is marked),
// the highest in the middle, the latest last.
HistoryPoint FIXTURE[] = {
    {16196 - 4, 140.5}, {16196 - 3, 139.56}, {16196 - 2, 143.0}, {16196 - 1, 139.56}, {16196, 141.23},
};

ui::HistoryView FixtureView()
{
    ui::HistoryView view;
    view.pair = HistoryPair{CurrencyCodeOf("EUR"), CurrencyCodeOf("JPY")};
    view.outcome = HistoryOutcome::SERIES;
    view.count = 5;
    view.points = FIXTURE;
    return view;
}

std::string Summary(const ui::HistoryView& view)
{
    char text[ui::CHART_SUMMARY_CAPACITY];
    ui::ComposeChartSummary(view, text);
    return text;
}

TEST(ChartTexts, SeriesLabelsAndSummary)
{
    const ui::HistoryView view = FixtureView();
    const ui::ChartLabels labels = ui::ComposeChartLabels(view);
    EXPECT_EQ(labels.lowest, 1u);
    EXPECT_EQ(labels.highest, 2u);
    EXPECT_EQ(ui::ContentOf(view), ui::ChartContent::SERIES);
    EXPECT_FALSE(ui::OffersRetry(view));
    EXPECT_EQ(Summary(view),
              "EUR/JPY, last 90 days\r\n"
              "Latest 141.230 on 2014-05-06\r\n"
              "High 143.000 on 2014-05-04\r\n"
              "Low 139.560 on 2014-05-03\r\n"
              "2014-05-02\r\n"
              "2014-05-06");
}

TEST(ChartTexts, OneLineForEveryOtherState)
{
    struct Case {
        const char* what;
        bool pair, loading;
        HistoryOutcome outcome;
        uint32_t status;
        bool retry;
        const char* summary;
    };
    const Case cases[] = {
        {"no pair", false, false, HistoryOutcome::SERIES, 0, false,
         "Choose two currencies with a rate in the Kelvix window."},
        {"loading", true, true, HistoryOutcome::SERIES, 0, false,
         "EUR/JPY, last 30 days\r\nLoading the rate history..."},
        {"unreachable", true, false, HistoryOutcome::UNREACHABLE, 0, true,
         "EUR/JPY, last 30 days\r\nThe rate service cannot be reached."},
        {"unknown code", true, false, HistoryOutcome::NOT_FOUND, 404, true,
         "EUR/JPY, last 30 days\r\nThe rate service has no history for EUR/JPY."},
        {"error status", true, false, HistoryOutcome::ERROR_STATUS, 503, true,
         "EUR/JPY, last 30 days\r\nThe rate service answered with an error (HTTP 503)."},
        {"unusable", true, false, HistoryOutcome::UNUSABLE, 200, true,
         "EUR/JPY, last 30 days\r\nThe rate service sent a history that cannot be read."},
        {"empty", true, false, HistoryOutcome::EMPTY, 200, true,
         "EUR/JPY, last 30 days\r\nThe rate service has no rates for EUR/JPY in the last 30 days."},
    };
    for (const Case& c : cases) {
        ui::HistoryView view = FixtureView();
        view.days = 30;
        view.pair = c.pair ? view.pair : HistoryPair{};
        view.loading = c.loading;
        view.outcome = c.outcome;
        view.status = c.status;
        EXPECT_EQ(ui::ContentOf(view), ui::ChartContent::LINE) << c.what;
        EXPECT_EQ(ui::OffersRetry(view), c.retry) << c.what;
        EXPECT_EQ(Summary(view), c.summary) << c.what;
    }
}

}  // namespace
