// Fuzzes the readers of outside documents: the reference rates feed and its
// history files, both seed forms (with and without a names list) and the
// saved set. Whatever they accept must be a set that may be served.
#include <cstdint>
#include <string>
#include <vector>

#include "service/providers/ecb_feed.h"
#include "service/providers/ecb_history.h"
#include "service/rates/seed_json.h"
#include "fuzz/service/servable.h"

using namespace kelvix::service;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    RateSet set;
    if (ParseEcbFeed(text, set))
        CheckServable(set);
    std::string error;
    std::vector<RateSet> days;
    int whole = ParseEcbHistory(text, days, error);
    if (whole) {
        for (const RateSet& day : days)
            CheckServable(day);
    }
    // Read a few bytes at a time, as from a slow network: the same outcome.
    HistoryDays pieced;
    int inPieces = 1;
    {
        EcbHistoryReader reader(pieced);
        std::size_t step = size > 0 ? data[0] % 7 + 1 : 1;
        for (std::size_t at = 0; inPieces && at < size; at += step)
            inPieces = ReadEcbHistory(reader, std::string_view(text).substr(at, step), false, error);
        inPieces = inPieces && ReadEcbHistory(reader, {}, true, error);
    }
    if (inPieces != whole || (whole && pieced.days.size() != days.size()))
        __builtin_trap();
    if (ParseSeed(text, SeedOptions{}, set, error))
        CheckServable(set);
    SeedOptions named;
    named.namesJson = &text;  // the same document as its own names list
    if (ParseSeed(text, named, set, error))
        CheckServable(set);
    if (ParseSavedRateSet(text, set))
        CheckServable(set);
    return 0;
}
