// One keystroke in an amount box: filter, parse, convert and format the other
// box's text with Kelvix's own conversions, against strtod and snprintf doing
// the same parse and format with the C library, and prints the ratio of the
// two; and the same keystroke with 30 rows on the currency board, each of
// which converts and formats the new amount too, against the keystroke alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/numtext/ratio_reporter.h"
#include "conversion/conversion.h"
#include "tests/conversion/rate_table_fixture.h"
#include "ui/board/board_rows.h"

namespace {

const char* const TYPED[] = {"100", "1,250.75", "81.23", "123456789.12345678", "0.5"};
constexpr size_t TYPED_COUNT = sizeof TYPED / sizeof TYPED[0];
constexpr int BOARD_ROWS = 30;

ConversionStateRecord StateAtRate()
{
    ConversionStateRecord state;
    state.CurrentRate = 0.8123;
    return state;
}

// The next typed text, as the domestic box holds it after a keystroke,
// converted into the foreign box's text.
void Keystroke(ConversionStateRecord& state, size_t& next)
{
    char text[AMOUNT_TEXT_CAPACITY];
    std::strcpy(text, TYPED[next++ % TYPED_COUNT]);
    benchmark::DoNotOptimize(ConvertTypedAmount(state, DOMESTIC_SIDE, text, 2));
    benchmark::DoNotOptimize(text);
}

void KelvixKeystroke(benchmark::State& run)
{
    ConversionStateRecord state = StateAtRate();
    size_t next = 0;
    for (auto _ : run)
        Keystroke(state, next);
    run.SetItemsProcessed(run.iterations());
}
BENCHMARK(KelvixKeystroke);

// 30 currencies beside the euro, quoted at made-up rates.
std::vector<QuoteRow> BoardQuotes()
{
    std::vector<QuoteRow> quotes = {{"USD", 1.0, "6/25/2025", "9:00pm"}, {"EUR", 0.8123, "6/25/2025", "9:00pm"}};
    for (int i = 0; i < BOARD_ROWS; ++i) {
        static char codes[BOARD_ROWS][4];
        codes[i][0] = 'A';
        codes[i][1] = static_cast<char>('A' + i / 26);
        codes[i][2] = static_cast<char>('A' + i % 26);
        quotes.push_back({codes[i], 0.5 + 7.25 * i, "6/25/2025", "9:00pm"});
    }
    return quotes;
}

void KelvixKeystrokeWithBoard(benchmark::State& run)
{
    const RateTableFixture fixture(BoardQuotes());
    board::Row rows[BOARD_ROWS];
    board::Followed followed;
    followed.base = CurrencyCodeOf("EUR");
    for (int i = 0; i < BOARD_ROWS; ++i)
        board::ComposeRow(fixture.table, followed.base, fixture.table.codes[i + 2], board::NO_DAY, rows[i]);
    ConversionStateRecord state = StateAtRate();
    size_t next = 0;
    for (auto _ : run) {
        Keystroke(state, next);
        followed.baseAmount = state.DomesticAmount;
        followed.amountsHeld = state.AmountsHeld;
        for (board::Row& row : rows)
            board::ComposeAmount(followed, row);
        benchmark::DoNotOptimize(rows);
    }
    run.SetItemsProcessed(run.iterations());
}
BENCHMARK(KelvixKeystrokeWithBoard);

void StrtodSnprintfKeystroke(benchmark::State& run)
{
    ConversionStateRecord state = StateAtRate();
    char text[AMOUNT_TEXT_CAPACITY];
    size_t next = 0;
    for (auto _ : run) {
        std::strcpy(text, TYPED[next++ % TYPED_COUNT]);
        KeepDigitsAndPoint(text);
        char* end = nullptr;
        const double typed = std::strtod(text, &end);
        if (end != text && *end == '\0') {
            state.DomesticAmount = typed;
            state.ForeignAmount = typed * state.CurrentRate;
            std::snprintf(text, sizeof text, "% .2f", state.ForeignAmount);
        }
        benchmark::DoNotOptimize(text);
    }
    run.SetItemsProcessed(run.iterations());
}
BENCHMARK(StrtodSnprintfKeystroke);

}  // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(
        argc, argv,
        {{"KelvixKeystroke", "StrtodSnprintfKeystroke", "One keystroke / strtod + snprintf", 0.8},
         {"KelvixKeystrokeWithBoard", "KelvixKeystroke", "One keystroke with 30 board rows / without", 0, 1000}});
}
