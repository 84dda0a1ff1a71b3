// The history window's texts, composed into fixed buffers that are never
// overrun (a piece that does not fit is cut).
#include "ui/history/chart_texts.h"

#include "ui/history/chart_numbers.h"

namespace ui {
namespace {

// Both the summary and the series copy separate their lines with CR LF.
constexpr char LINE_END[] = "\r\n";
// The service writes its rates with ten significant digits.
constexpr uint32_t COPY_DIGITS = 10;
// Per cents are rounded to two places, as in "(+1.38%)".
constexpr uint32_t PER_CENT_DECIMALS = 2;

// Appends pieces to a text of `capacity` bytes, always NUL-terminated.
struct Writer {
    char* text;
    size_t capacity;
    size_t length = 0;

    // Writes the NUL at once, so a line that gets no pieces is still an empty text; capacity must
    // be at least 1.
    Writer(char* into, size_t size) : text(into), capacity(size) { text[0] = '\0'; }

    template <size_t N>
    explicit Writer(char (&into)[N]) : Writer(into, N)
    { }

    Writer& operator<<(const char* piece)
    {
        while (*piece && length + 1 < capacity)
            text[length++] = *piece++;
        text[length] = '\0';
        return *this;
    }

    // Digits are written from the right end of an 11-byte buffer, which is enough for the ten
    // digits of any uint32_t plus NUL. For example, 365 fills '5', '6', '3' backwards and appends
    // from index 7. Zero still writes one '0' because of the do-while.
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

    // True when no byte is left for another character, which also happens when the text exactly
    // fills the buffer.
    bool Full() const { return length + 1 >= capacity; }
};

struct Codes {
    // Each code text is sized for what CurrencyCodeToText writes into five bytes.
    char domestic[5];
    char foreign[5];
};

Codes CodesOf(const HistoryPair& pair)
{
    Codes codes;
    CurrencyCodeToText(pair.domestic, codes.domestic);
    CurrencyCodeToText(pair.foreign, codes.foreign);
    return codes;
}

// "EUR/JPY".
void AppendPair(Writer& line, const HistoryPair& pair)
{
    const Codes codes = CodesOf(pair);
    line << codes.domestic << "/" << codes.foreign;
}

// Built as a temporary inside a chain of <<, where its text lives until the end of that full
// expression.
struct Date {
    char text[DATE_TEXT_CAPACITY];
    explicit Date(int32_t day) { ComposeDateText(day, text); }
};

struct Rate {
    NumberText text;
    explicit Rate(double rate) { ComposeSignificant(rate, RATE_DIGITS, false, text); }
};

// "<what> <rate> on <date>".
void ComposeMark(const char* what, const HistoryPoint& point, ChartLine& text)
{
    // A temporary Writer over text, so the mark replaces whatever the line held.
    Writer(text) << what << " " << Rate(point.rate).text << " on " << Date(point.day).text;
}

// A signed text: "+" before one that has no "-".
void AppendSigned(Writer& line, const NumberText& number)
{
    // Zero and positive numbers get the plus sign, so a zero change reads "+0".
    if (number[0] != '-')
        line << "+";
    line << number;
}

}  // namespace

void ComposeRangeName(uint32_t days, ChartLine& text)
{
    Writer line(text);
    // Whole years are named in years: 730 gives "2 years" and 365 gives "1 year". Anything else is
    // counted in days, for example "90 days".
    if (days % 365 == 0) {
        line << days / 365 << (days == 365 ? " year" : " years");
        return;
    }
    line << days << " days";
}

void ComposeChartTitle(const HistoryView& view, ChartLine& text)
{
    Writer line(text);
    if (!IsHistoryPair(view.pair))
        return;
    const Codes codes = CodesOf(view.pair);
    // The rate reads as foreign units per one domestic unit, matching the readout's "1 EUR = ...
    // JPY".
    line << codes.domestic << "/" << codes.foreign << ": " << codes.foreign << " per " << codes.domestic << ", ";
    if (ContentOf(view) == ChartContent::SERIES) {
        line << Date(view.points[0].day).text << " to " << Date(view.points[view.count - 1].day).text;
        return;
    }
    ChartLine range;
    ComposeRangeName(view.days, range);
    // A range of 365 days reads "last year" rather than "last 1 year"; other ranges read, for
    // example, "last 90 days".
    line << "last " << (view.days == 365 ? "year" : range);
}

Notices ComposeNotices(const HistoryView& view)
{
    Notices notices;
    if (ContentOf(view) != ChartContent::SERIES)
        return notices;
    // Each notice is added at most once, so the count never passes NOTICE_CAPACITY. Any outcome
    // other than NO_ANSWER is worded as unreachable.
    if (view.kept) {
        Writer(notices.lines[notices.count++])
            << "Saved on " << Date(view.savedDay).text << "; the rate service "
            << (view.outcome == HistoryOutcome::NO_ANSWER ? "did not answer." : "cannot be reached.");
    }
    if (IsOld(view))
        Writer(notices.lines[notices.count++])
            << "The newest rate here is from " << Date(view.points[view.count - 1].day).text << ".";
    if (IsShort(view))
        Writer(notices.lines[notices.count++]) << "History from " << Date(view.points[0].day).text << " only.";
    return notices;
}

void ComposeStatusLine(const HistoryView& view, ChartLine& text)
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
    ChartLine range;
    switch (view.outcome) {
    // A series needs no status line, so the text stays empty.
    case HistoryOutcome::SERIES: break;
    case HistoryOutcome::EMPTY:
        ComposeRangeName(view.days, range);
        line << "The rate service has no rates for ";
        AppendPair(line, view.pair);
        line << " in the last " << (view.days == 365 ? "year" : range) << ".";
        break;
    case HistoryOutcome::UNREACHABLE: line << "The rate service cannot be reached."; break;
    case HistoryOutcome::NO_ANSWER:
        // Integer division gives whole seconds, rounded down.
        line << "The rate service did not answer within " << HISTORY_REQUEST_DEADLINE_MS / 1000 << " seconds.";
        break;
    case HistoryOutcome::NOT_FOUND:
        // When the view names one code the service lacks, the line names it instead of the pair.
        if (view.missing) {
            char code[5];
            CurrencyCodeToText(view.missing, code);
            line << "The rate service has no rate history of " << code << ".";
            break;
        }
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
    if (ContentOf(view) != ChartContent::SERIES)
        return labels;
    // Clamped so that no index below can pass the points array, even if count is too large.
    const uint32_t count = view.count < HISTORY_POINT_CAPACITY ? view.count : HISTORY_POINT_CAPACITY;
    // Strict comparisons keep the earliest of equal rates; both indexes start at the first point.
    for (uint32_t i = 1; i < count; ++i) {
        if (view.points[i].rate < view.points[labels.lowest].rate)
            labels.lowest = i;
        if (view.points[i].rate > view.points[labels.highest].rate)
            labels.highest = i;
    }
    ComposeMark("Latest", view.points[count - 1], labels.latest);
    ComposeMark("High", view.points[labels.highest], labels.high);
    ComposeMark("Low", view.points[labels.lowest], labels.low);
    return labels;
}

Readout ComposeReadout(const HistoryView& view)
{
    Readout readout;
    // A mark outside 0 to count-1, including -1, gives an empty readout with count 0.
    if (ContentOf(view) != ChartContent::SERIES || view.marked < 0 || static_cast<uint32_t>(view.marked) >= view.count)
        return readout;
    const HistoryPoint& point = view.points[view.marked];
    const HistoryPoint& first = view.points[0];
    const Codes codes = CodesOf(view.pair);
    const Date date(point.day);
    Writer(readout.lines[readout.count++]) << date.text;
    Writer(readout.lines[readout.count++])
        << "1 " << codes.domestic << " = " << Rate(point.rate).text << " " << codes.foreign;

    const long double rate = point.rate;
    NumberText change;
    NumberText perCent;
    // The change gets as many decimals as the rate shows at six significant digits. For 171.339
    // the exponent is 2, so the place is 2-6+1 = -3, giving three decimals, as in "+2.331".
    ComposeRounded(rate - first.rate, SignificantDecimals(rate, RATE_DIGITS), change);
    // The change is relative to the first point shown: 171.339 against 169.008 gives (1.013792 -
    // 1) * 100, which reads "+1.38".
    ComposeRounded((rate / first.rate - 1) * 100, PER_CENT_DECIMALS, perCent);
    Writer line(readout.lines[readout.count++]);
    line << "Change since " << Date(first.day).text << ": ";
    AppendSigned(line, change);
    line << " (";
    AppendSigned(line, perCent);
    line << "%)";

    if (view.subject.amountHeld) {
        NumberText amount;
        NumberText converted;
        // The held amount is written with its trailing zeros trimmed. The converted amount is cut
        // to the main window's decimals after multiplying in long double.
        ComposeAmount(view.subject.amount, 0, true, amount);
        ComposeAmount(static_cast<long double>(view.subject.amount) * rate, view.subject.decimals, false, converted);
        Writer(readout.lines[readout.count++])
            << amount << " " << codes.domestic << " = " << converted << " " << codes.foreign << " on " << date.text;
    }
    return readout;
}

void ComposeChartSummary(const HistoryView& view, char (&text)[CHART_SUMMARY_CAPACITY])
{
    ChartLine line;
    Writer summary(text);
    ComposeChartTitle(view, line);
    // The title line is left out when it is empty, which happens without a pair.
    if (line[0])
        summary << line << LINE_END;
    // A view shown as one line gets only its status line after the title.
    if (ContentOf(view) == ChartContent::LINE) {
        ComposeStatusLine(view, line);
        summary << line;
        return;
    }
    const Notices notices = ComposeNotices(view);
    for (uint32_t i = 0; i < notices.count; ++i)
        summary << notices.lines[i] << LINE_END;
    const ChartLabels labels = ComposeChartLabels(view);
    // The labels and the readout lines are joined by CR LF, and the last line has no line end
    // after it.
    summary << labels.latest << LINE_END << labels.high << LINE_END << labels.low;
    const Readout readout = ComposeReadout(view);
    for (uint32_t i = 0; i < readout.count; ++i)
        summary << LINE_END << readout.lines[i];
}

uint32_t ComposeSeriesCopy(const HistoryView& view, char* text, uint32_t capacity)
{
    if (capacity == 0 || ContentOf(view) != ChartContent::SERIES)
        return 0;
    Writer copy(text, capacity);
    copy << "date,rate" << LINE_END;
    // Stops as soon as the buffer is full, so no time is spent composing lines that would be cut.
    for (uint32_t i = 0; i < view.count && !copy.Full(); ++i) {
        NumberText rate;
        ComposeSignificant(view.points[i].rate, COPY_DIGITS, true, rate);
        copy << Date(view.points[i].day).text << "," << rate << LINE_END;
    }
    // A copy that reached the end of the buffer is taken as cut. It is cleared and 0 is returned,
    // so a caller never gets part of a series.
    if (copy.Full()) {
        text[0] = '\0';
        return 0;
    }
    return static_cast<uint32_t>(copy.length);
}

}  // namespace ui
