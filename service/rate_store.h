// The rate set being served, replaced as a whole: readers take a shared
// snapshot (set and its rendered page) and never see half of two sets.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "service/rate_set.h"

namespace kelvix::service {

struct RateSnapshot {
  RateSet set;
  std::string page;  // the currency page for this set, built once
};

struct RateStore {
  mutable std::mutex mutex;  // guards only the pointer swap and copy
  std::shared_ptr<const RateSnapshot> current;
};

std::shared_ptr<const RateSnapshot> MakeSnapshot(RateSet set);
std::shared_ptr<const RateSnapshot> CurrentRates(const RateStore &store);
void InstallRates(RateStore &store, std::shared_ptr<const RateSnapshot> snapshot);

// The saved set in a data directory ("rates.json"). Saving writes a
// temporary file and renames it over the old one, so a crash leaves either
// set whole. Both return nonzero on success.
int SaveRateSetFile(const std::string &dataDir, const RateSet &set);
int LoadRateSetFile(const std::string &dataDir, RateSet &set);

// Reads a whole file of at most maxBytes; nonzero on success.
int ReadSmallFile(const std::string &path, std::size_t maxBytes, std::string &text);

// Applies a fetched feed body: parse, merge into the current set, check,
// install and save. Nonzero when the new set is being served; otherwise the
// previous set stays and error says why.
int ApplyFeed(RateStore &store, std::string_view body, const std::string &dataDir, std::string &error);

}  // namespace kelvix::service
