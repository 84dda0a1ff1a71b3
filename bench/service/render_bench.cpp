// What an uncached quote answer costs against a cached one (the peer): a
// query nobody asked before, of Kelvix's 64 symbols or of the most a request
// may hold, rendered and tagged; and the rendering alone, from the lines the
// served set keeps ready against each line formatted anew.
#include <benchmark/benchmark.h>

#include "bench/numtext/ratio_reporter.h"
#include "service/rates/quote_csv.h"
#include "service/server/answer_cache.h"
#include "tests/service/fixtures.h"

using namespace kelvix::service;

namespace {

// A query of count symbols of the 169-currency seed, in order and repeated.
std::string Query(const RateSet& set, std::size_t count)
{
    std::string query = "s=";
    for (std::size_t i = 0; i < count; ++i)
        query += "USD" + set.quotes[i % set.quotes.size()].code + "=X,";
    query.back() = '&';
    return query + "f=sl1d1t1ba&e=.csv";
}

const std::shared_ptr<const RateSnapshot>& Rates()
{
    static const std::shared_ptr<const RateSnapshot> rates = MakeSnapshot(test::OxrSeedSet());
    return rates;
}

void BM_CachedAnswer64(benchmark::State& state)
{
    AnswerCache cache;
    const std::string target = "/d/quotes.csv?" + Query(Rates()->set, 64);
    CachedAnswer(cache, Rates(), target);
    for (auto _ : state)
        benchmark::DoNotOptimize(CachedAnswer(cache, Rates(), target));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CachedAnswer64);

// Through the cache, as the server asks for it, with a cache that keeps
// nothing: every answer is rendered and tagged anew.
void Uncached(benchmark::State& state, std::size_t symbols)
{
    AnswerCache cache;
    cache.limits.maxKeyBytes = 0;
    const std::string target = "/d/quotes.csv?" + Query(Rates()->set, symbols);
    for (auto _ : state)
        benchmark::DoNotOptimize(CachedAnswer(cache, Rates(), target));
    state.SetItemsProcessed(state.iterations());
}

void BM_UncachedAnswer64(benchmark::State& state)
{
    Uncached(state, 64);
}
BENCHMARK(BM_UncachedAnswer64);

void BM_UncachedAnswer256(benchmark::State& state)
{
    Uncached(state, MAX_SYMBOLS);
}
BENCHMARK(BM_UncachedAnswer256);

void Render(benchmark::State& state, const QuoteLines* lines)
{
    const std::string query = Query(Rates()->set, MAX_SYMBOLS);
    std::string body;
    for (auto _ : state) {
        BuildQuoteCsv(Rates()->set, query, body, lines);
        benchmark::DoNotOptimize(body.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RenderKeptLines256(benchmark::State& state)
{
    Render(state, &Rates()->quoteLines);
}
BENCHMARK(BM_RenderKeptLines256);

// Every line formatted anew, as each uncached answer was before.
void BM_RenderFormatted256(benchmark::State& state)
{
    Render(state, nullptr);
}
BENCHMARK(BM_RenderFormatted256);

}  // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(
        argc, argv,
        {{"BM_UncachedAnswer64", "BM_CachedAnswer64", "uncached / cached answer, 64 symbols", 60},
         {"BM_UncachedAnswer256", "BM_CachedAnswer64", "uncached answer of 256 symbols / cached of 64", 250},
         {"BM_RenderKeptLines256", "BM_RenderFormatted256",
          "rendering 256 symbols from the kept lines / formatted anew", 0.25}});
}
