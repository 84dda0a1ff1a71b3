// Fuzzes a history answer's body through everything that reads it: the
// strict reader, then the chart's labels, readout, summary, copied text and
// axes for a series it accepts. First byte: the room for points (1 to 64)
// and the chart's other choices, the rest the body. An accepted series must
// fit its room, rise day by day, and hold finite rates above 0; the texts
// must stay inside their buffers, the rate axis must hold the series' rates
// with its grid lines inside it, and the time ticks lie within its days.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ratedata/history/history_series.h"
#include "ui/history/chart_axis.h"
#include "ui/history/chart_texts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    const uint32_t room = data[0] % 64 + 1;
    std::vector<char> body(data + 1, data + size);  // sized exactly: no NUL after it
    std::vector<HistoryPoint> points(room);
    uint32_t count = 0;
    const HistoryOutcome outcome =
        ReadHistoryAnswer(1, 200, body.data(), static_cast<uint32_t>(body.size()), points.data(), room, &count);
    if (outcome != HistoryOutcome::SERIES) {
        if (count != 0) {
            std::abort();
        }
        return 0;
    }
    if (count == 0 || count > room) {
        std::abort();
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (!std::isfinite(points[i].rate) || !(points[i].rate > 0) || (i > 0 && points[i].day <= points[i - 1].day)) {
            std::abort();
        }
    }

    ui::HistoryView view;
    view.pair = HistoryPair{CurrencyCodeOf("EUR"), CurrencyCodeOf("JPY")};
    view.outcome = outcome;
    view.count = count;
    view.points = points.data();
    view.today = points[count - 1].day + data[0] % 16;
    view.marked = static_cast<int32_t>(data[0] % count);
    view.subject.amountHeld = true;
    view.subject.amount = points[0].rate * 1000;
    view.subject.decimals = data[0] % 17;
    char summary[ui::CHART_SUMMARY_CAPACITY];
    ui::ComposeChartSummary(view, summary);
    if (std::strlen(summary) >= sizeof summary) {
        std::abort();
    }
    std::vector<char> copy(ui::SERIES_COPY_LIMIT);
    if (ui::ComposeSeriesCopy(view, copy.data(), ui::SERIES_COPY_LIMIT) >= ui::SERIES_COPY_LIMIT) {
        std::abort();
    }
    const ui::ChartLabels labels = ui::ComposeChartLabels(view);
    const double low = points[labels.lowest].rate;
    const double high = points[labels.highest].rate;
    const int32_t height = 40 + data[0];
    const ui::RateAxis axis = ui::ChooseRateAxis(low, high, height, data[0] % 30, data[0] % ui::AXIS_MAX_LINES + 1);
    if (axis.count > ui::AXIS_MAX_LINES || axis.low > low || (high <= 1e30 && axis.high < high)) {
        std::abort();
    }
    for (uint32_t i = 0; i < axis.count; ++i) {
        if (std::strlen(axis.labels[i]) >= ui::TICK_LABEL_CAPACITY || axis.values[i] < axis.low ||
            axis.values[i] > axis.high) {
            std::abort();
        }
    }
    const ui::TimeAxis ticks = ui::ChooseTimeAxis(points[0].day, points[count - 1].day, height * 3, 40);
    for (uint32_t i = 0; i < ticks.count; ++i) {
        if (ticks.days[i] < points[0].day || ticks.days[i] > points[count - 1].day) {
            std::abort();
        }
    }
    return 0;
}
