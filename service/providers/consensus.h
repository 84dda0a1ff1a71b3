// Providers checked against each other: every provider's latest quote of
// each currency, which of them agree, which value is held back when they do
// not, and which quote is served.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "service/rates/rate_set.h"

namespace kelvix::service {

// How far a provider's value may lie from the others' before it is held back.
constexpr double DEFAULT_CONSENSUS_TOLERANCE = 0.03;
// A provider's quote counts as a voice while it is at most this old.
constexpr long long CONSENSUS_WINDOW_SECONDS = 3 * 86400;
// The most providers heard on one currency (a configuration lists at most 8).
constexpr std::size_t MAX_VOICES = 8;

// One provider's latest quote of a currency.
struct ProviderVoice {
    std::string provider;
    double rate = 0;
    std::string date, time;  // the quote's own date and time, as served
    long long quotedAt = 0;  // the same in seconds since 1970 (UTC)
    bool held = false;       // the others outvoted it: never served, never recorded
    std::string reason;      // why it is held (with the value it was judged against)
};

struct CurrencyVoices {
    std::string code;
    std::vector<ProviderVoice> voices;  // one a provider, in the provider table's order
};

// What the updates carry from one answer to the next; the status page and
// the metrics read a copy.
struct ConsensusBoard {
    double tolerance = DEFAULT_CONSENSUS_TOLERANCE;
    std::vector<CurrencyVoices> currencies;  // sorted by code
};

// What one provider's answer did.
struct ConsensusOutcome {
    std::vector<std::string> notes;     // a line for each value newly held back or let through again
    std::map<std::string, std::size_t> held;  // values held back, by provider: the answer's, and others' it outvoted
    std::vector<std::string> displaced; // codes whose served quote is now held: replaced whatever its time
    std::set<std::string> corroborated; // codes whose chosen quote another provider agrees with
    // What the history records and withdraws, kept when the caller asks: of
    // each currency of the answer that has voices, every voice not held back
    // (each its provider's quote), sorted by code; and each value newly held.
    bool keepStanding = false;
    std::vector<CurrencyQuote> standing;
    std::vector<CurrencyQuote> withdrawn;
};

// Two values agree when the larger is at most tolerance above the smaller.
bool ValuesAgree(double a, double b, double tolerance);

// Takes a provider's normalised answer (every quote marked with the provider)
// onto the board, and turns it into what the merge should take: each
// currency's quote chosen among the providers' voices. A voice is a
// provider's latest quote of the currency made within CONSENSUS_WINDOW_SECONDS
// of now. Voices that differ by more than the tolerance are judged: against
// two or more that agree (the median's side), the outlier is held; two
// alone, the one closer to the rate served now wins (with none served, the
// provider order). The chosen quote is the latest of the voices not held
// (ties by the provider order), whichever provider it came from. An earlier
// quote than the provider's voice holds is ignored. The answer's held values
// leave the set; a served quote that is now held is listed as displaced.
void CheckAgainstProviders(ConsensusBoard& board, RateSet& incoming, const RateSet* served, long long now,
                           ConsensusOutcome& outcome);

// Sets a displaced currency's served quote to the one chosen for it, older or
// not (names stay); merged and incoming sorted by code.
void ReplaceDisplaced(RateSet& merged, const RateSet& incoming, const std::vector<std::string>& displaced);

// A board of the served set's provider quotes, for a service that starts
// from its saved set: each quote of a provider of the table becomes its voice.
ConsensusBoard BoardOfServedSet(const RateSet& served);
// Drops the voices of providers not in the list (after a reload).
void KeepVoicesOf(ConsensusBoard& board, const std::vector<std::string>& providers);

const CurrencyVoices* FindVoices(const ConsensusBoard& board, std::string_view code);

// How a voice stands at now beside the served quote: "served", "agrees",
// "held" or "stale" (older than the window: not counted).
const char* VoiceState(const ProviderVoice& voice, const CurrencyQuote* served, long long now);
// Why the served quote of a currency is the one served, in a few words.
std::string ServedReason(const CurrencyVoices* voices, const CurrencyQuote& served, long long now);
// Currencies a provider's latest value is held back on at now.
std::size_t HeldCurrencies(const ConsensusBoard& board, std::string_view provider, long long now);

}  // namespace kelvix::service
