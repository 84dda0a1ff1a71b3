// Small rate sets and file access shared by the rate service tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "service/rates/data_folder.h"
#include "service/rates/rate_set.h"
#include "service/rates/rate_store.h"
#include "service/rates/seed_json.h"

namespace kelvix::service::test {

inline std::string SourceFile(const std::string& relative)
{
    std::string text;
    ReadSmallFile(std::string(KELVIX_SOURCE_DIR) + "/" + relative, 8 * 1024 * 1024, text);
    return text;
}

// A normalised set of the given code/rate pairs, all quoted at one date and time.
inline RateSet MakeSet(const std::vector<std::pair<std::string, double>>& rates, const std::string& date = "12/17/2025",
                       const std::string& time = "4:00pm")
{
    RateSet set;
    for (const auto& [code, rate] : rates)
        set.quotes.push_back({code, code + " name", rate, date, time, ""});
    NormaliseRateSet(set);
    return set;
}

// The 169-currency set the end-to-end tests use.
inline RateSet OxrSeedSet()
{
    std::string names = SourceFile("service/seeds/oxr-currencies-2016-03.json");
    SeedOptions options;
    options.namesJson = &names;
    RateSet set;
    std::string error;
    ParseSeed(SourceFile("service/seeds/oxr-latest-2025-06-25.json"), options, set, error);
    return set;
}

}  // namespace kelvix::service::test
