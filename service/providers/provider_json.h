// Providers' JSON answers: read strictly as objects of a bounded size, and
// their dollar-based "rates" objects turned into rate sets quoted at one
// provider time.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

#include "service/rates/rate_set.h"

namespace kelvix::service {

// The largest provider answer read (the fetch itself stops at its own limit).
constexpr std::size_t MAX_PROVIDER_BODY = 1024 * 1024;

// A provider's answer as a JSON object: nonzero when it is one of at most
// MAX_PROVIDER_BODY bytes; else error says why (too large, not JSON, a
// repeated key, past the bounds, not an object).
int ReadProviderJson(std::string_view body, nlohmann::json& doc, std::string& error);

// A provider's {"CODE": units per dollar, ...} object quoted at unixTime (UTC)
// as a normalised set with the common names. Strict: every key a code,
// every value a number, the dollar present at exactly 1, every rate within
// MIN_RATE..MAX_RATE. Nonzero on success; else error says why.
int DollarRatesFromJson(const nlohmann::json& rates, long long unixTime, RateSet& set, std::string& error);

}  // namespace kelvix::service
