// The euro reference rates feed (an XML envelope of Cube elements): parsed
// with pugixml, turned from euro to dollar base and applied to the served set.
// Its history files are read as a stream (ecb_history.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "service/providers/rate_update.h"

namespace kelvix::service {

// The latest day of the feed as a dollar-based set: for each currency X,
// (X per euro) / (USD per euro); the euro is 1 / (USD per euro); the dollar
// is 1. Names are the common names. Nonzero on success; 0 for a
// document that is not such a feed (no USD rate, a code given twice, the
// euro quoted, a bad rate or date, a dollar-based rate outside MIN_RATE to
// MAX_RATE, ...); why, if given, then says which.
int ParseEcbFeed(std::string_view xml, RateSet& set, std::string* why = nullptr);

// A rate attribute of the feed: digits with at most one point, nothing else,
// positive. Nonzero when rate holds it.
int ParseEcbRate(const char* text, double& rate);

// ApplyRateSet for a fetched euro reference rates document.
int ApplyFeed(RateStore& store, UpdateState& state, std::string_view body, const std::string& dataDir, long long now,
              UpdateReport& report);

}  // namespace kelvix::service
