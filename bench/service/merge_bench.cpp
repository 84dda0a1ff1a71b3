// The merge of three providers' answers into a served set of 170 currencies,
// as a refresh does it (checks, held-back jumps, merge, new snapshot with its
// page), against the peer of building one snapshot of that set.
#include <benchmark/benchmark.h>

#include "bench/numtext/ratio_reporter.h"
#include "service/providers/ecb_feed.h"
#include "service/providers/provider_schedule.h"
#include "service/rates/rate_store.h"
#include "tests/service/fixtures.h"

using namespace kelvix::service;

namespace {

constexpr long long NOW = 1751025600;  // 6/27/2025 12:00pm UTC

RateSet Answer(const std::string& provider, const std::string& file)
{
    RateSet set;
    long long next;
    std::string error;
    ParseProviderAnswer(provider, test::SourceFile(file), set, next, error);
    return set;
}

struct Inputs {
    RateSet served = test::OxrSeedSet();  // 169 currencies, plus one below: 170
    RateSet ecb = Answer("ecb", "tests/fixtures/ecb/ecb-daily-2022-07-08.xml");
    RateSet oxr = Answer("oxr", "service/seeds/oxr-latest-2025-06-25.json");
    RateSet erapi = Answer("erapi", "tests/fixtures/providers/erapi-latest-USD-2025-06-26.json");
    Inputs()
    {
        served.quotes.push_back({"SLE", "Leone", 22.7, "6/20/2025", "9:00pm"});
        NormaliseRateSet(served);
        // The served set is older than every answer, so each one changes it.
        for (CurrencyQuote& q : served.quotes)
            q.date = "6/20/2025";
    }
};

void BM_MergeThreeProviders(benchmark::State& state)
{
    Inputs in;
    std::shared_ptr<RateSnapshot> start = MakeSnapshot(in.served);
    RateStore store;
    for (auto _ : state) {
        state.PauseTiming();
        InstallRates(store, start);
        UpdateState update;
        RateSet ecb = in.ecb, oxr = in.oxr, erapi = in.erapi;
        state.ResumeTiming();
        UpdateReport report;
        ApplyRateSet(store, update, "ecb", std::move(ecb), "", NOW, report);
        ApplyRateSet(store, update, "oxr", std::move(oxr), "", NOW, report);
        ApplyRateSet(store, update, "erapi", std::move(erapi), "", NOW, report);
    }
    state.counters["currencies"] = double(CurrentRates(store)->set.quotes.size());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MergeThreeProviders)->Unit(benchmark::kMicrosecond);

// The merge alone, without the checks and the snapshot.
void BM_MergeRateSetsOnly(benchmark::State& state)
{
    Inputs in;
    for (auto _ : state) {
        RateSet merged = MergeRateSets(MergeRateSets(MergeRateSets(in.served, in.ecb), in.oxr), in.erapi);
        benchmark::DoNotOptimize(NormaliseRateSet(merged));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MergeRateSetsOnly)->Unit(benchmark::kMicrosecond);

// The peer: one snapshot (set copy and currency page) of the 170 currencies.
void BM_OneSnapshot(benchmark::State& state)
{
    Inputs in;
    for (auto _ : state)
        benchmark::DoNotOptimize(MakeSnapshot(in.served));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OneSnapshot)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's time per item (the median when repeated), for the
// merge's absolute target and its ratios to the peer.
class MergeReporter : public RatioReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        RatioReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto items = run.counters.find("items_per_second");
            bool figure = run.run_type == Run::RT_Iteration || run.aggregate_name == "median";
            if (figure && items != run.counters.end() && items->second.value > 0)
                micros[run.run_name.str()] = 1e6 / items->second.value;
        }
    }
    std::map<std::string, double> micros;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    MergeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    RatioReporter::PrintProcessor();
    double merge = reporter.micros["BM_MergeThreeProviders"], alone = reporter.micros["BM_MergeRateSetsOnly"],
           peer = reporter.micros["BM_OneSnapshot"];
    std::printf("merge of three providers into 170 currencies: %.1f us (target < 1000 us)\n", merge);
    // A refresh installs at least one snapshot: these say what the merge costs beside it.
    if (peer > 0)
        std::printf(
            "three applied answers / one snapshot: %.1f us vs %.1f us, ratio %.1fx; merge alone %.1f us, ratio %.1fx\n",
            merge, peer, merge / peer, alone, alone / peer);
    return 0;
}
