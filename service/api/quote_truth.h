// What the API tells of a served quote beside its rate: the provider it came
// from, the quote's own time, and whether a value was held back for it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "service/rates/rate_set.h"

namespace kelvix::service {

struct QuoteTruth {
    std::string_view provider;  // empty when unknown (a seed)
    long long quotedAt = -1;    // seconds since 1970 (UTC); -1 when unknown
    bool held = false;          // a value for this currency was held back
};

// The truth of a served quote; heldCodes are the codes the providers'
// consensus holds a value back for (sorted; null: none).
QuoteTruth TruthOfQuote(const CurrencyQuote& quote, const std::vector<std::string>* heldCodes);

}  // namespace kelvix::service
