// Quote throughput: 20,000 requests over 8 loopback connections to the real
// server, against the peer of answering the same request in-process.
#include <benchmark/benchmark.h>

#include "service/rates/bundled_snapshot.h"
#include "service/server/routes.h"
#include "tests/service/loopback.h"

using namespace kelvix::service;

namespace {

// The same three-pair request serves both benchmarks, so the in-process and loopback figures
// describe one answer.
const char TARGET[] = "/d/quotes.csv?s=USDEUR=X,USDJPY=X,USDGBP=X&f=sl1d1t1ba&e=.csv";

RateSet Bundled()
{
    RateSet set;
    LoadBundledSnapshot(set);
    return set;
}

void BM_QuoteInProcess(benchmark::State& state)
{
    // The snapshot is built once, outside the loop, so only answering the request is timed.
    std::shared_ptr<const RateSnapshot> rates = MakeSnapshot(Bundled());
    for (auto _ : state)
        benchmark::DoNotOptimize(AnswerRequest(*rates, TARGET));
}
BENCHMARK(BM_QuoteInProcess);

void BM_QuoteLoopbackLoad(benchmark::State& state)
{
    test::LoopbackServer loopback;
    test::StartLoopbackServer(loopback, Bundled());
    test::LoadResult r;
    for (auto _ : state)
        r = test::RunQuoteLoad(loopback.port, 8, 20000, TARGET, 3);
    test::StopLoopbackServer(loopback);
    // The counters come from the one load run, kept in r; for example, 20,000 requests in 2 s give
    // 10,000 per second and 100 us per request.
    state.counters["requests_per_s"] = r.requests / r.seconds;
    state.counters["p50_us"] = r.p50Micros;
    state.counters["p99_us"] = r.p99Micros;
    state.counters["errors"] = double(r.errors);
    state.counters["us_per_request"] = r.seconds * 1e6 / double(r.requests);
}
// One iteration is enough, since a single load run already sends 20,000 requests; real time is
// used because the work happens over loopback sockets.
BENCHMARK(BM_QuoteLoopbackLoad)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
