// Strict JSON reading shared by the seed, saved-set and provider parsers: a
// document with a key given twice is refused, and dollar-based "rates"
// objects become rate sets quoted at one provider time.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "service/rate_set.h"

namespace kelvix::service {

// The largest provider answer read (the fetch itself stops at its own limit).
constexpr std::size_t MAX_PROVIDER_BODY = 1024 * 1024;
// Bounds of every JSON document read, far above what a configuration, a
// seed, a saved set of MAX_CURRENCIES quotes or a provider's answer needs:
// arrays and objects nested at most this deep, and at most this many keys
// and values in all. With them a document's tree takes at most about 4 MiB
// beside its text, and one that passes them is refused before anything of it
// is built.
constexpr int MAX_JSON_DEPTH = 32;
constexpr std::size_t MAX_JSON_ITEMS = 32 * 1024;

// Whether text keeps within MAX_JSON_DEPTH and MAX_JSON_ITEMS (brackets and
// separators inside strings do not count). Says nothing else of its form.
bool JsonWithinBounds(std::string_view text);

// Parses a document; a key given twice in one object (the library would
// silently keep the last), a document past the bounds above or bad JSON gives
// a discarded value, and why, if given, says which of them it was.
nlohmann::json ParseJsonNoRepeats(std::string_view text, std::string* why = nullptr);

// A provider's answer as a JSON object: nonzero when it is one of at most
// MAX_PROVIDER_BODY bytes; else error says why (too large, not JSON, a
// repeated key, past the bounds, not an object).
int ReadProviderJson(std::string_view body, nlohmann::json& doc, std::string& error);

// The member of an object, or null (also when doc is not an object).
const nlohmann::json* Member(const nlohmann::json& object, const char* key);

// A provider's {"CODE": units per dollar, ...} object quoted at unixTime (UTC)
// as a normalised set with the common names. Strict: every key a code,
// every value a number, the dollar present at exactly 1, every rate within
// MIN_RATE..MAX_RATE. Nonzero on success; else error says why.
int DollarRatesFromJson(const nlohmann::json& rates, long long unixTime, RateSet& set, std::string& error);

}  // namespace kelvix::service
