// Rate sets from JSON: the two dollar-based seed forms (an "oxr" latest file
// with a unix timestamp, a "frankfurter" file with a date), their optional
// code-to-name list, and the service's own saved-set file.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "service/rates/rate_set.h"

namespace kelvix::service {

// Quote time given to a set whose source has a date only (the euro reference
// rates are published in the afternoon, European time).
inline constexpr char DEFAULT_QUOTE_TIME[] = "4:00pm";

struct SeedOptions {
    const std::string* namesJson = nullptr;  // {"CODE": "Name", ...}: names the codes it lists; others get common names
    std::string date;                        // "M/D/YYYY" in place of the file's, if not empty
    std::string time;                        // "h:mmam" in place of the file's, if not empty
};

// Parses a seed and normalises it (USD added at 1 when absent). Nonzero on
// success; on failure error says why.
int ParseSeed(std::string_view json, const SeedOptions& options, RateSet& set, std::string& error);

// The codes of a names list ({"CODE": "Name", ...}); empty when it is not one.
std::set<std::string> NameListCodes(std::string_view namesJson);

// The saved-set file: every quote with its name, rate, date, time and, when
// known, its provider (files saved before providers were recorded have none).
std::string SerialiseRateSet(const RateSet& set);
int ParseSavedRateSet(std::string_view json, RateSet& set);

}  // namespace kelvix::service
