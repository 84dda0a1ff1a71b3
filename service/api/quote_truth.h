// What the API tells of a served quote beside its rate: the provider it came
// from, the quote's own time, and whether a value was held back for it.
#pragma once

#include <string_view>

#include "service/rates/rate_store.h"

namespace kelvix::service {

struct QuoteTruth {
    std::string_view provider;  // empty when unknown (a seed)
    long long quotedAt = -1;    // seconds since 1970 (UTC); -1 when unknown
    bool held = false;          // a value for this currency was held back
};

// The truth of quote, one of the quotes of rates' set.
QuoteTruth TruthOfQuote(const RateSnapshot& rates, const CurrencyQuote& quote);

}  // namespace kelvix::service
