// The euro reference rates feed (an XML envelope of Cube elements): parsed
// with pugixml and turned from euro to dollar base.
#pragma once

#include <string>
#include <string_view>

#include "service/rate_set.h"

namespace kelvix::service {

// The latest day of the feed as a dollar-based set: for each currency X,
// (X per euro) / (USD per euro); the euro is 1 / (USD per euro); the dollar
// is 1. Names are the common names. Nonzero on success; 0 for a
// document that is not such a feed (no USD rate, a code given twice, the
// euro quoted, a bad rate or date, a dollar-based rate outside MIN_RATE to
// MAX_RATE, ...); why, if given, then says which.
int ParseEcbFeed(std::string_view xml, RateSet& set, std::string* why = nullptr);

}  // namespace kelvix::service
