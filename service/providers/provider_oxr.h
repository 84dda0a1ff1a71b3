// Open Exchange Rates `latest.json`: {"timestamp": unix seconds, "base": "USD",
// "rates": {"CODE": units per dollar, ...}}, read strictly.
#pragma once

#include <string>
#include <string_view>

#include "service/rates/rate_set.h"

namespace kelvix::service {

inline constexpr char OXR_DEFAULT_URL[] = "https://openexchangerates.org/api/latest.json";

// The answer as a normalised set quoted at its timestamp. The whole answer is
// refused (0, error says why) on bad JSON, a repeated key, a base other than
// USD, a missing or bad timestamp, a missing dollar or any bad rate.
int ParseOxrLatest(std::string_view body, RateSet& set, std::string& error);

// The request address: url with the key as its app_id parameter.
std::string OxrRequestUrl(const std::string& url, const std::string& key);

}  // namespace kelvix::service
