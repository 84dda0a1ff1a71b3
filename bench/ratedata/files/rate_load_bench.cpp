// The rate table load (names, block, in-place parse, TextToReal, text copies)
// of the 169-currency snapshot, against the usual C++ way of reading the same
// rate.dat: std::getline per line, a split on commas and std::strtod.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "ratedata/files/rate_files.h"
#include "tests/ratedata/files/rate_fixture.h"

namespace {

// The work area holds currency.dat's bytes, one spare byte, then rate.dat's, and the load is
// handed the two sizes to find each part.
struct Snapshot {
    std::string currency;
    std::string rate;
    std::vector<char> workArea;  // currency.dat, spare byte, rate.dat
};

const Snapshot& TheSnapshot()
{
    // A function-local static is built once, on the first call, so reading and assembling the
    // snapshot stays out of every timed loop.
    static const Snapshot snapshot = [] {
        std::vector<SnapshotCurrency> currencies = ReadSnapshotRates();
        Snapshot s{CurrencyFileBytes(SnapshotOptions(currencies)), SnapshotQuoteLines(currencies), {}};
        s.workArea.assign(s.currency.begin(), s.currency.end());
        // The spare byte is a zero, ending the currency text before the rate text begins.
        s.workArea.push_back('\0');
        s.workArea.insert(s.workArea.end(), s.rate.begin(), s.rate.end());
        return s;
    }();
    return snapshot;
}

// calloc hands the load a zeroed block, or null when it cannot allocate.
void* Allocate(void*, size_t size)
{
    return std::calloc(1, size);
}

void Release(void*, void* block)
{
    std::free(block);
}

// Counts the names into the int behind the context pointer.
void AddName(void* context, const char* name)
{
    benchmark::DoNotOptimize(name);
    ++*static_cast<int*>(context);
}

void BM_LoadRateTable(benchmark::State& state)
{
    const Snapshot& snapshot = TheSnapshot();
    // A private copy of the work area, so the in-place parse never spoils the shared snapshot.
    std::vector<char> workArea(snapshot.workArea.size());
    int names = 0;
    RateLoadHooks hooks{&names, nullptr, AddName, Allocate, Release};
    RateTableRecord table;
    for (auto _ : state) {
        // The copy runs inside the timed loop, so its cost is part of each load's time.
        std::memcpy(workArea.data(), snapshot.workArea.data(), workArea.size());  // the parse writes in place
        uint32_t loaded =
            LoadRateTableFromWorkArea(table, workArea.data(), static_cast<uint32_t>(snapshot.currency.size()),
                                      static_cast<uint32_t>(snapshot.rate.size()), hooks);
        benchmark::DoNotOptimize(loaded);
        benchmark::DoNotOptimize(table.records);
        // Each load's block goes back through the Release hook before the next load.
        ReleaseRateTableBlock(table, hooks);
    }
    // Only the last load is checked, after the loop; 169 is the snapshot's currency count.
    if (table.CurrencyCount != 169)
        state.SkipWithError("snapshot did not load");
    // Bytes are counted from rate.dat alone, as in the peer benchmark, so the two throughputs
    // compare.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * snapshot.rate.size()));
}
BENCHMARK(BM_LoadRateTable);

struct PeerRecord {
    double rate;
    std::string date;
    std::string time;
};

std::string Unquoted(const std::string& field)
{
    // Drops the first and last characters, the quotes: "\"9:00pm\"" becomes 9:00pm; a field
    // shorter than two characters is returned as it is.
    return field.size() >= 2 ? field.substr(1, field.size() - 2) : field;
}

void BM_GetlineSplitStrtod(benchmark::State& state)
{
    const Snapshot& snapshot = TheSnapshot();
    for (auto _ : state) {
        std::istringstream input(snapshot.rate);
        std::vector<PeerRecord> records;
        std::string line;
        std::vector<std::string> fields;
        while (std::getline(input, line)) {
            // Drops a trailing carriage return, so lines ending in CR LF split into the same
            // fields.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            fields.clear();
            std::istringstream split(line);
            std::string field;
            while (std::getline(split, field, ','))
                fields.push_back(field);
            // Lines with fewer than four fields are skipped; fields 1, 2 and 3 give the rate, date
            // and time, and field 0 is not read.
            if (fields.size() >= 4)
                records.push_back(
                    PeerRecord{std::strtod(fields[1].c_str(), nullptr), Unquoted(fields[2]), Unquoted(fields[3])});
        }
        benchmark::DoNotOptimize(records.data());
        // Checked on every pass, unlike the load benchmark's single check after its loop.
        if (records.size() != 169)
            state.SkipWithError("peer did not read 169 lines");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * snapshot.rate.size()));
}
BENCHMARK(BM_GetlineSplitStrtod);

}  // namespace

BENCHMARK_MAIN();
