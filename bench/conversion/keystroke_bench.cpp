// One keystroke in an amount box: filter, parse, convert and format the other
// box's text with Kelvix's own conversions, against strtod and snprintf doing
// the same parse and format with the C library, and prints the ratio of the two.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/numtext/ratio_reporter.h"
#include "conversion/conversion.h"

namespace {

const char* const TYPED[] = {"100", "1,250.75", "81.23", "123456789.12345678", "0.5"};
constexpr size_t TYPED_COUNT = sizeof TYPED / sizeof TYPED[0];

ConversionStateRecord StateAtRate()
{
    ConversionStateRecord state;
    state.CurrentRate = 0.8123;
    return state;
}

void KelvixKeystroke(benchmark::State& run)
{
    ConversionStateRecord state = StateAtRate();
    char text[AMOUNT_TEXT_CAPACITY];
    size_t next = 0;
    for (auto _ : run) {
        std::strcpy(text, TYPED[next++ % TYPED_COUNT]);
        benchmark::DoNotOptimize(ConvertTypedAmount(state, DOMESTIC_SIDE, text, 2));
        benchmark::DoNotOptimize(text);
    }
    run.SetItemsProcessed(run.iterations());
}
BENCHMARK(KelvixKeystroke);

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
        argc, argv, {{"KelvixKeystroke", "StrtodSnprintfKeystroke", "One keystroke / strtod + snprintf", 0.8}});
}
