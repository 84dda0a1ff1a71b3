// What an uncached 365-day history answer costs (target: under 1 ms), against
// the uncached quote answer of the same pair (the peer) and against the
// cached history answer; the longest answer, of 3650 days; and beside them
// the API's one-year range of five symbols (target: under 1 ms, uncached).
#include <benchmark/benchmark.h>

#include "bench/numtext/ratio_reporter.h"
#include "service/history/history_store.h"
#include "service/server/answer_cache.h"
#include "tests/service/fixtures.h"

using namespace kelvix::service;

namespace {

// 3650 days of every currency of the 169-currency seed, each rate moving a
// little from day to day.
const std::shared_ptr<const HistorySnapshot>& History()
{
    static const std::shared_ptr<const HistorySnapshot> history = [] {
        std::vector<HistoryRow> rows;
        const RateSet set = test::OxrSeedSet();
        for (std::int32_t day = 20000; day < 20000 + MAX_HISTORY_DAYS; ++day)
            for (const CurrencyQuote& q : set.quotes)
                rows.push_back({q.code, day, q.rate * (1 + (day * 7 + q.code[0]) % 13 / 1000.0), 0, "oxr"});
        return std::shared_ptr<const HistorySnapshot>(HistoryWithRows(nullptr, std::move(rows)));
    }();
    return history;
}

const std::shared_ptr<const RateSnapshot>& Rates()
{
    static const std::shared_ptr<const RateSnapshot> rates = MakeSnapshot(test::OxrSeedSet());
    return rates;
}

// Through the cache, as the server asks for it, with a cache that keeps
// nothing: every answer is built and tagged anew.
void UncachedHistory(benchmark::State& state, const char* query)
{
    AnswerCache cache;
    cache.limits.maxKeyBytes = 0;
    CachedHistoryAnswer(cache, History(), query);  // the history is built outside the timing
    for (auto _ : state)
        benchmark::DoNotOptimize(CachedHistoryAnswer(cache, History(), query));
    state.SetItemsProcessed(state.iterations());
}

void BM_UncachedHistory365(benchmark::State& state)
{
    UncachedHistory(state, "s=EURJPY&d=365");
}
BENCHMARK(BM_UncachedHistory365);

void BM_UncachedHistory3650(benchmark::State& state)
{
    UncachedHistory(state, "s=EURJPY&d=3650");
}
BENCHMARK(BM_UncachedHistory3650);

void BM_CachedHistory365(benchmark::State& state)
{
    AnswerCache cache;
    CachedHistoryAnswer(cache, History(), "s=EURJPY&d=365");
    for (auto _ : state)
        benchmark::DoNotOptimize(CachedHistoryAnswer(cache, History(), "s=EURJPY&d=365"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CachedHistory365);

// The peer: the same pair's quotes, uncached, as Kelvix asks for them.
void BM_UncachedQuotesOfThePair(benchmark::State& state)
{
    AnswerCache cache;
    cache.limits.maxKeyBytes = 0;
    const std::string target = "/d/quotes.csv?s=USDEUR=X,USDJPY=X&f=sl1d1t1ba&e=.csv";
    CachedAnswer(cache, Rates(), target);  // the set is built outside the timing
    for (auto _ : state)
        benchmark::DoNotOptimize(CachedAnswer(cache, Rates(), target));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UncachedQuotesOfThePair);

// The API's range of a year, daily, for five symbols, built and tagged anew
// each time as the server asks for it.
void BM_UncachedApiRange365x5(benchmark::State& state)
{
    AnswerCache cache;
    cache.limits.maxKeyBytes = 0;
    const std::string_view query = "start=2028-10-11&end=2029-10-10&base=EUR&symbols=USD,JPY,GBP,CHF,AUD";
    auto built = CachedApiAnswer(cache, Rates(), History(), nullptr, "/v1/range", query, "EUR", 0);
    if (built->status != 200 || built->body.size() < 365 * 60)
        state.SkipWithError("the range was not answered");
    for (auto _ : state)
        benchmark::DoNotOptimize(CachedApiAnswer(cache, Rates(), History(), nullptr, "/v1/range", query, "EUR", 0));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UncachedApiRange365x5);

}  // namespace

int main(int argc, char** argv)
{
    // 1 ms is about 3600 times the peer's 0.27 us on this machine (Intel
    // Xeon, 2 shared cores): that ratio stands for the absolute target.
    return RunBenchmarksWithRatios(
        argc, argv,
        {{"BM_UncachedHistory365", "BM_UncachedQuotesOfThePair",
          "uncached 365-day history / uncached quotes of the pair", 3600},
         {"BM_UncachedHistory365", "BM_CachedHistory365", "uncached / cached 365-day history", 10000},
         {"BM_UncachedHistory3650", "BM_UncachedHistory365", "3650 days / 365 days, uncached", 12},
         {"BM_UncachedApiRange365x5", "BM_UncachedQuotesOfThePair",
          "uncached API range, 365 days x 5 symbols / uncached quotes of the pair", 3600}});
}
