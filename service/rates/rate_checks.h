// Sanity checks that every incoming rate set passes (a fetched feed, the saved
// set on load, a seed, any later provider): the date window, codes that the
// service does not know, and quotes that jump by more than a factor of ten.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "service/rates/rate_set.h"

namespace kelvix::service {

// A set dated more than this many days after today (UTC) is rejected whole.
constexpr int MAX_DAYS_AHEAD = 1;
// A quote moving by more than this factor from the last accepted one is held back.
constexpr double MAX_JUMP_FACTOR = 10;
// Two sightings of a new level confirm it when they differ by at most this fraction.
constexpr double CONFIRM_TOLERANCE = 0.05;

struct SetRules {
    long long now = 0;                                     // seconds since 1970, UTC
    const std::set<std::string>* operatorCodes = nullptr;  // codes of the operator's names list
    const RateSet* served = nullptr;                       // the set being served, if any
};

// Checks a normalised incoming set: nonzero when it may go on to the merge.
// Rejects it whole (error says why) when any quote is dated more than
// MAX_DAYS_AHEAD after the current UTC date. Otherwise removes every code that
// is neither a known ISO code, nor in the operator's list, nor already served,
// and adds one line to notes that counts them and names the first few.
int CheckIncomingSet(RateSet& set, const SetRules& rules, std::vector<std::string>& notes, std::string& error);

// The codes of a names list ({"CODE": "Name", ...}) and those a saved set
// names itself (a name other than the bare code came from such a list).
std::set<std::string> CodesWithNames(const RateSet& set);

// A new level seen once, waiting to be confirmed.
struct HeldQuote {
    double rate = 0;
    std::string date;  // "M/D/YYYY" of the quote held back
    std::string provider;
};

using HeldQuotes = std::map<std::string, HeldQuote>;

// Removes from the incoming set every quote that moves by more than
// MAX_JUMP_FACTOR from the served one, unless the same new level (within
// CONFIRM_TOLERANCE) was held back at the previous sighting: from the same
// provider with a later quote date (fetching one document twice confirms
// nothing), or from another provider; or another provider quotes it now
// (its code in corroborated). A quote's own provider counts, the given one
// when it has none. A sighting at the old level forgets the held one. One
// note per held or confirmed quote.
void HoldBackJumps(RateSet& incoming, const RateSet& served, const std::string& provider, HeldQuotes& held,
                   std::vector<std::string>& notes, const std::set<std::string>* corroborated = nullptr);

}  // namespace kelvix::service
