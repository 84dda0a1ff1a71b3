// Times TextToReal against strtod and RealToText against snprintf("%.*f") on
// the rate and amount texts and values the program handles, and prints the
// two ratios (ours over the C library's, per conversion) after the table;
// steadiest with --benchmark_repetitions=10 --benchmark_report_aggregates_only=true.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "bench/numtext/ratio_reporter.h"
#include "numtext/numtext.h"

namespace {

// The eight rate and amount texts parsed on every pass; BM_TextToReal and BM_Strtod read the same
// list, so their times per item compare directly.
const char* const kTexts[] = {
    "0.8123", "107.25", "59770.3305", "1250", "81.23", "1.3637", "0.00003377", "132.0325003",
};

// A value paired with the number of decimals it is formatted to; both format benchmarks format the
// same pairs.
struct Formatted {
    double value;
    int decimals;
};

// Includes a tiny value, 1e-7, and a fifteen-digit value at both 2 and 6 decimals.
const Formatted kValues[] = {
    {132.0325003, 6},       {0.8123, 6}, {1015.375, 2},   {1e-7, 6}, {123456789012345.6, 2},
    {123456789012345.6, 6}, {0.8123, 2}, {59770.3305, 4},
};

void BM_TextToReal(benchmark::State& state)
{
    for (auto _ : state) {
        for (const char* text : kTexts) {
            // DoNotOptimize keeps the compiler from dropping the unused result.
            std::optional<long double> value = TextToRealValue(text);
            benchmark::DoNotOptimize(value);
        }
    }
    // Items are counted per text, not per pass: N iterations over 8 texts report 8N items, which
    // RatioReporter turns into nanoseconds per item.
    state.SetItemsProcessed(state.iterations() * std::size(kTexts));
}

void BM_Strtod(benchmark::State& state)
{
    for (auto _ : state) {
        for (const char* text : kTexts) {
            double value = std::strtod(text, nullptr);
            benchmark::DoNotOptimize(value);
        }
    }
    state.SetItemsProcessed(state.iterations() * std::size(kTexts));
}

void BM_RealToText(benchmark::State& state)
{
    // The longest case, 123456789012345.6 at 6 decimals, needs 15 + 1 + 6 = 22 characters plus the
    // terminator, which fits in 32.
    char text[32];
    for (auto _ : state) {
        for (const Formatted& f : kValues) {
            RealToText(f.value, f.decimals, text, RTT_SOURCE_VALUE | RTT_DECIMALS_BY_VALUE);
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetItemsProcessed(state.iterations() * std::size(kValues));
}

void BM_Snprintf(benchmark::State& state)
{
    char text[400];
    for (auto _ : state) {
        for (const Formatted& f : kValues) {
            std::snprintf(text, sizeof text, "%.*f", f.decimals, f.value);
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetItemsProcessed(state.iterations() * std::size(kValues));
}

BENCHMARK(BM_TextToReal);
BENCHMARK(BM_Strtod);
BENCHMARK(BM_RealToText);
BENCHMARK(BM_Snprintf);

}  // namespace

int main(int argc, char** argv)
{
    // The names must match the registered benchmarks, or PrintRatio prints nothing for that pair;
    // the targets are 0.8 and 0.6 of the C library's time per item.
    return RunBenchmarksWithRatios(argc, argv,
                                   {{"BM_TextToReal", "BM_Strtod", "TextToReal / strtod", 0.8},
                                    {"BM_RealToText", "BM_Snprintf", "RealToText / snprintf(\"%.*f\")", 0.6}});
}
