// The facts the service's age gauges are counted from, kept in the data
// folder (ages.json) so that a restart, a crash loop or an upgrade changes
// none of them: when each provider first ran, when its answer was last
// accepted, since when its fetches fail, and when the served rates last
// changed.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "service/providers/provider_schedule.h"

namespace kelvix::service {

struct ProviderAges {
    std::string name;
    long long since = 0;  // when the service first ran it
    long long lastSuccess = 0;
    long long failingSince = 0;
    int failuresInRow = 0;
    long long newestQuote = 0;
};

struct ServiceAges {
    long long ratesChanged = 0;  // when the saved set was first served
    std::vector<ProviderAges> providers;
};

// Reads ages.json; nonzero when it is there and whole (else error says why,
// or is empty when there is none). Times after now are left out.
int LoadServiceAges(const std::string& dataDir, long long now, ServiceAges& ages, std::string& error);
// Writes the providers' states as their board shows them and the served
// rates' date to ages.json, replacing it whole (not flushed to disk: a lost
// write costs ages counted from an earlier write). Nonzero on success.
int SaveServiceAges(const ProviderRunner& runner, std::string& error);
// Gives the runner's providers (after InitProviders) the ages kept for their
// names: first run, last accepted answer, failures in a row.
void RestoreProviderAges(ProviderRunner& runner, const ServiceAges& ages);

}  // namespace kelvix::service
