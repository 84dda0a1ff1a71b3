// A console reporter that also keeps each benchmark's time per item, so that
// a benchmark can print its "ours / peer" ratios at the end of the same run:
// medians over repetitions when there are any, with how much each varied.
#ifndef KELVIX_BENCH_NUMTEXT_RATIO_REPORTER_H
#define KELVIX_BENCH_NUMTEXT_RATIO_REPORTER_H

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto items = run.counters.find("items_per_second");
            if (items == run.counters.end() || items->second.value <= 0)
                continue;
            Figure& figure = figures_[run.run_name.str()];
            if (run.run_type == Run::RT_Iteration) {
                if (!figure.fromMedian)
                    figure.nanoseconds = 1e9 / items->second.value;
            } else if (run.aggregate_name == "median") {
                figure.nanoseconds = 1e9 / items->second.value;
                figure.fromMedian = true;
                figure.runs = static_cast<int>(run.repetitions);
            } else if (run.aggregate_name == "cv") {
                figure.variation = items->second.value;
            }
        }
    }

    // Prints the processor's model name (the ratios depend on it) and the load.
    static void PrintProcessor()
    {
        char line[256];
        if (std::FILE* cpuinfo = std::fopen("/proc/cpuinfo", "r")) {
            while (std::fgets(line, sizeof line, cpuinfo))
                if (std::strncmp(line, "model name", 10) == 0) {
                    std::printf("Processor: %s", std::strchr(line, ':') ? std::strchr(line, ':') + 2 : line);
                    break;
                }
            std::fclose(cpuinfo);
        }
        if (std::FILE* loadavg = std::fopen("/proc/loadavg", "r")) {
            if (std::fgets(line, sizeof line, loadavg))
                std::printf("Load average: %s", line);
            std::fclose(loadavg);
        }
    }

    // Prints "label: ours vs peer ns per item, ratio r (target)"; the ratio
    // is of the two medians when the run had repetitions. A target given in
    // microseconds is a bound on ours - peer, printed as such.
    void PrintRatio(const char* ours, const char* peer, const char* label, double target,
                    double addedMicroseconds = 0) const
    {
        const auto a = figures_.find(ours);
        const auto b = figures_.find(peer);
        if (a == figures_.end() || b == figures_.end())
            return;
        std::printf("%s: %.1f ns vs %.1f ns, ratio %.2fx", label, a->second.nanoseconds, b->second.nanoseconds,
                    a->second.nanoseconds / b->second.nanoseconds);
        if (addedMicroseconds > 0)
            std::printf(", %+.2f us (target <= +%.0f us)", (a->second.nanoseconds - b->second.nanoseconds) / 1000,
                        addedMicroseconds);
        else
            std::printf(" (target <= %.1fx)", target);
        if (a->second.fromMedian)
            std::printf(", medians of %d runs, variation %.1f%% and %.1f%%", a->second.runs, 100 * a->second.variation,
                        100 * b->second.variation);
        std::printf("\n");
    }

private:
    struct Figure {
        double nanoseconds = 0;
        double variation = 0;
        bool fromMedian = false;
        int runs = 0;
    };
    std::map<std::string, Figure> figures_;
};

// One ratio to print after the run: our benchmark against its peer, with a
// target for the ratio, or for the time ours adds to the peer's.
struct BenchmarkRatio {
    const char* ours;
    const char* peer;
    const char* label;
    double target;
    double addedMicroseconds = 0;
};

// A benchmark program's whole main: runs the benchmarks, then prints the
// processor and each ratio.
inline int RunBenchmarksWithRatios(int argc, char** argv, std::initializer_list<BenchmarkRatio> ratios)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    RatioReporter::PrintProcessor();
    for (const BenchmarkRatio& ratio : ratios)
        reporter.PrintRatio(ratio.ours, ratio.peer, ratio.label, ratio.target, ratio.addedMicroseconds);
    benchmark::Shutdown();
    return 0;
}

#endif
