// ExchangeRate-API's open access answer: {"result": "success", "base_code":
// "USD", "time_last_update_unix": ..., "time_next_update_unix": ..., "rates":
// {...}}, read strictly.
#pragma once

#include <string>
#include <string_view>

#include "service/rates/rate_set.h"

namespace kelvix::service {

inline constexpr char ERAPI_DEFAULT_URL[] = "https://open.er-api.com/v6/latest/USD";

// The answer as a normalised set quoted at its last update; nextUpdate gets
// the provider's announced next update (unix seconds). The whole answer is
// refused (0, error says why) when result is not "success", the base is not
// USD, a time is missing or bad, the dollar is missing or any rate is bad.
int ParseErApiLatest(std::string_view body, RateSet& set, long long& nextUpdate, std::string& error);

}  // namespace kelvix::service
