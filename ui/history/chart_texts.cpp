// The history window's texts, composed into fixed buffers that are never
// overrun (a piece that does not fit is cut).
#include "ui/history/chart_texts.h"

#include <cstring>

#include "numtext/numtext.h"

namespace ui {
namespace {

constexpr uint32_t SIGNIFICANT_DIGITS = 6;
constexpr uint32_t MOST_DECIMALS = 15;
constexpr uint32_t REAL_FLAGS = RTT_SOURCE_VALUE | RTT_DECIMALS_BY_VALUE;
constexpr char LINE_END[] = "\r\n";

// Appends pieces to a text of `capacity` bytes, always NUL-terminated.
struct Writer {
    char* text;
    size_t capacity;
    size_t length = 0;

    template <size_t N>
    explicit Writer(char (&into)[N]) : text(into), capacity(N)
    {
        text[0] = '\0';
    }

    Writer& operator<<(const char* piece)
    {
        while (*piece && length + 1 < capacity)
            text[length++] = *piece++;
        text[length] = '\0';
        return *this;
    }

    Writer& operator<<(uint32_t number)
    {
        char piece[11];
        size_t start = sizeof piece - 1;
        piece[start] = '\0';
        do {
            piece[--start] = static_cast<char>('0' + number % 10);
            number /= 10;
        } while (number > 0);
        return *this << piece + start;
    }
};

// "EUR/JPY".
void AppendPair(Writer& line, const HistoryPair& pair)
{
    char domestic[5];
    char foreign[5];
    CurrencyCodeToText(pair.domestic, domestic);
    CurrencyCodeToText(pair.foreign, foreign);
    line << domestic << "/" << foreign;
}

// "<what> <rate> on <date>".
void ComposeMark(const char* what, const HistoryPoint& point, uint32_t decimals, char (&text)[CHART_LINE_CAPACITY])
{
    char rate[CHART_LINE_CAPACITY];
    char date[DATE_TEXT_CAPACITY];
    ComposeRateText(point.rate, decimals, rate);
    ComposeDateText(point.day, date);
    Writer(text) << what << " " << rate << " on " << date;
}

}  // namespace

uint32_t RateDecimals(double highest)
{
    char text[REAL_TEXT_CAPACITY + 8] = "";
    if (!(highest > 0))
        return SIGNIFICANT_DIGITS;
    if (highest >= 1) {
        if (!RealToText(highest, 0, text, REAL_FLAGS) || std::strpbrk(text, "eE"))
            return 0;
        uint32_t digits = 0;
        for (const char* c = text; *c; ++c)
            digits += static_cast<unsigned char>(*c - '0') <= 9;
        return digits >= SIGNIFICANT_DIGITS ? 0 : SIGNIFICANT_DIGITS - digits;
    }
    if (!RealToText(highest, MOST_DECIMALS, text, REAL_FLAGS))
        return MOST_DECIMALS;
    const char* point = std::strchr(text, '.');
    uint32_t zeros = 0;
    while (point && point[1 + zeros] == '0')
        ++zeros;
    return zeros + SIGNIFICANT_DIGITS < MOST_DECIMALS ? zeros + SIGNIFICANT_DIGITS : MOST_DECIMALS;
}

void ComposeRateText(double rate, uint32_t decimals, char (&text)[CHART_LINE_CAPACITY])
{
    char real[REAL_TEXT_CAPACITY + 8] = "";
    const int32_t count = static_cast<int32_t>(decimals < MOST_DECIMALS ? decimals : MOST_DECIMALS);
    if (!RealToText(rate, count, real, REAL_FLAGS))
        real[0] = '\0';
    const char* digits = real;
    while (*digits == ' ')
        ++digits;
    Writer(text) << digits;
}

void ComposeChartTitle(const HistoryView& view, char (&text)[CHART_LINE_CAPACITY])
{
    Writer line(text);
    if (IsHistoryPair(view.pair)) {
        AppendPair(line, view.pair);
        line << ", last " << view.days << " days";
    }
}

void ComposeStatusLine(const HistoryView& view, char (&text)[CHART_LINE_CAPACITY])
{
    Writer line(text);
    if (!IsHistoryPair(view.pair)) {
        line << "Choose two currencies with a rate in the Kelvix window.";
        return;
    }
    if (view.loading) {
        line << "Loading the rate history...";
        return;
    }
    switch (view.outcome) {
    case HistoryOutcome::SERIES: break;
    case HistoryOutcome::EMPTY:
        line << "The rate service has no rates for ";
        AppendPair(line, view.pair);
        line << " in the last " << view.days << " days.";
        break;
    case HistoryOutcome::UNREACHABLE: line << "The rate service cannot be reached."; break;
    case HistoryOutcome::NOT_FOUND:
        line << "The rate service has no history for ";
        AppendPair(line, view.pair);
        line << ".";
        break;
    case HistoryOutcome::ERROR_STATUS:
        line << "The rate service answered with an error (HTTP " << view.status << ").";
        break;
    case HistoryOutcome::UNUSABLE: line << "The rate service sent a history that cannot be read."; break;
    }
}

ChartLabels ComposeChartLabels(const HistoryView& view)
{
    ChartLabels labels;
    const uint32_t count = view.count < HISTORY_POINT_CAPACITY ? view.count : HISTORY_POINT_CAPACITY;
    if (count == 0)
        return labels;
    for (uint32_t i = 1; i < count; ++i) {
        if (view.points[i].rate < view.points[labels.lowest].rate)
            labels.lowest = i;
        if (view.points[i].rate > view.points[labels.highest].rate)
            labels.highest = i;
    }
    const uint32_t decimals = RateDecimals(view.points[labels.highest].rate);
    ComposeMark("Latest", view.points[count - 1], decimals, labels.latest);
    ComposeMark("High", view.points[labels.highest], decimals, labels.high);
    ComposeMark("Low", view.points[labels.lowest], decimals, labels.low);
    ComposeDateText(view.points[0].day, labels.firstDate);
    ComposeDateText(view.points[count - 1].day, labels.lastDate);
    return labels;
}

void ComposeChartSummary(const HistoryView& view, char (&text)[CHART_SUMMARY_CAPACITY])
{
    char line[CHART_LINE_CAPACITY];
    Writer summary(text);
    ComposeChartTitle(view, line);
    if (line[0])
        summary << line << LINE_END;
    if (ContentOf(view) == ChartContent::LINE) {
        ComposeStatusLine(view, line);
        summary << line;
        return;
    }
    const ChartLabels labels = ComposeChartLabels(view);
    summary << labels.latest << LINE_END << labels.high << LINE_END << labels.low << LINE_END << labels.firstDate
            << LINE_END << labels.lastDate;
}

}  // namespace ui
