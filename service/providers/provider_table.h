// The rate providers the service can use, one row each: its name, who
// publishes it and the credit it asks for, its default address and pace,
// and how its answers are read. Adding a provider is one row and one parser.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "service/rates/rate_set.h"

namespace kelvix::service {

struct Provider {
    const char* name;         // as written in the configuration, the saved set and the metrics
    const char* title;        // who publishes the rates
    const char* attribution;  // the credit the provider asks for
    const char* defaultUrl;
    long defaultInterval;  // seconds between fetches when it announces no next update
    long minSpacing;       // never asked more often than this, whatever the configuration
    bool needsKey;
    // Reads an answer as a normalised set; nextUpdate gets the provider's
    // announced next update (0 when none). Nonzero on success; else error
    // says what was wrong.
    int (*parse)(std::string_view body, RateSet& set, long long& nextUpdate, std::string& error);
    // The request address: url with the key where the provider wants it.
    std::string (*request)(const std::string& url, const std::string& key);
    // A provider that publishes its recent history as the euro reference
    // rates' history file (ecb_history.h): the file's address. Null for the others.
    const char* defaultHistoryUrl;
};

std::span<const Provider> Providers();
// The provider of that name, or null.
const Provider* FindProvider(std::string_view name);
// The provider used without a configuration file, which --feed-url sets.
const Provider& DefaultProvider();
// The names, for a message: "ecb, oxr or erapi".
std::string ProviderNames();

}  // namespace kelvix::service
