// The status page (GET /status): every served currency with its rate, quote
// time, provider and age, why it is served and each provider's latest value
// of it, every configured provider's last success and
// failure, the count of quotes older than three days, and the credits the
// providers ask for, as JSON.
#pragma once

#include <string>
#include <vector>

#include "service/providers/provider_status.h"
#include "service/rates/rate_store.h"

namespace kelvix::service {

// A quote older than this counts as stale on the status page.
constexpr long long STALE_AFTER_SECONDS = 3 * 86400;

// Quotes of the set older than STALE_AFTER_SECONDS at now.
long CountStaleQuotes(const RateSet& set, long long now);

// With the consensus board, each quote also says why it is served and what
// every provider quotes for its currency.
std::string BuildStatusPage(const RateSnapshot& snapshot, const std::vector<ProviderStatus>& providers, long long now,
                            const ConsensusBoard* consensus = nullptr);

}  // namespace kelvix::service
