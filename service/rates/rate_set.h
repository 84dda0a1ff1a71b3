// Rate sets of the rate service: the currencies it can quote, with English
// display names and dollar quotes, kept sorted by code, plus the checks and
// the merge that every set goes through before it is served.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kelvix::service {

constexpr std::size_t MAX_CURRENCIES = 1000;
constexpr std::size_t MAX_NAME_LENGTH = 64;
// Units per dollar outside these bounds are a broken source, not a currency.
constexpr double MIN_RATE = 1e-12;
constexpr double MAX_RATE = 1e12;
// The largest rate document the service takes in: a provider's fetched
// answer, the euro feed, a seed or names file.
constexpr std::size_t MAX_RATE_DOCUMENT_BYTES = 4 * 1024 * 1024;

struct CurrencyQuote {
    std::string code;      // three upper-case ASCII letters
    std::string name;      // plain ASCII, no '<', '>', '"', '&' or control bytes
    double rate = 0;       // units of this currency that one US dollar buys
    std::string date;      // "M/D/YYYY"
    std::string time;      // "h:mmam" or "h:mmpm"
    std::string provider;  // where the quote came from ("ecb", "oxr", ...); empty when unknown
};

struct RateSet {
    std::vector<CurrencyQuote> quotes;  // sorted by code, codes unique, USD present
};

// Three upper-case ASCII letters.
bool IsCurrencyCode(std::string_view text);

// The providers in their fixed order, which breaks a tie of two quotes of one
// moment wherever one is chosen; the provider table lists them so.
inline constexpr std::string_view PROVIDER_ORDER[] = {"ecb", "oxr", "erapi"};
// A provider's place in that order; any other source (bundled, a seed) after them.
std::size_t ProviderRank(std::string_view provider);

// Turns a display name from outside (UTF-8 or ASCII) into plain printable
// ASCII: accented Latin letters lose their accents, '&' becomes "and", other
// markup characters, control bytes and unknown characters are dropped, runs
// of spaces are collapsed and the result is cut to MAX_NAME_LENGTH.
std::string SanitiseName(std::string_view text);

// Sorts by code, sanitises names (an empty name becomes the code) and checks
// every quote. Nonzero when the set may be served: 1 to MAX_CURRENCIES
// currencies, valid unique codes, rates from MIN_RATE to MAX_RATE, USD
// present at exactly 1, well-formed date and time texts.
int NormaliseRateSet(RateSet& set);

// The quote of a code, or null.
const CurrencyQuote* FindQuote(const RateSet& set, std::string_view code);

// Whether a served quote stays against an update's quote of its currency:
// when it is later (date and time), or of the same moment from a provider
// before the update's in PROVIDER_ORDER (a later answer of the same provider
// replaces it). Which of two quotes is served never depends on their order.
bool KeepsServedQuote(const CurrencyQuote& served, const CurrencyQuote& update);

// The previous set with the update's quotes applied (both sorted by code, as
// NormaliseRateSet leaves them): new codes are added, a quote is replaced
// unless KeepsServedQuote, and names already served are kept. A feed covering
// fewer currencies therefore never shrinks the list, and a stale feed never
// turns quotes back in time.
RateSet MergeRateSets(const RateSet& previous, const RateSet& update);

// Same codes, names, rates, dates, times and providers.
bool SameRateSets(const RateSet& a, const RateSet& b);

}  // namespace kelvix::service
