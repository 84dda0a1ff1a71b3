// Consensus of the providers: their voices per currency, the judgement of a
// disagreement, the quote chosen for the merge, and what the status page and
// the metrics say of them.
#include "service/providers/consensus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "service/rates/quote_dates.h"

namespace kelvix::service {
namespace {

// Two values computed to be exactly the tolerance apart still agree.
constexpr double TOLERANCE_SLACK = 1e-9;

// Six significant digits, as in the metrics: 1.234567 prints as 1.23457.
std::string RateText(double rate)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", rate);
    return text;
}

// How far apart two values are: the larger over the smaller, less one.
double Spread(double a, double b)
{
    // The gap is relative and symmetric: 1.10 and 1.00 give 0.10 in either order.
    return std::max(a, b) / std::min(a, b) - 1;
}

std::string PercentApart(double a, double b)
{
    char text[32];
    // For example, 1.10 against 1.00 gives "10.0%".
    std::snprintf(text, sizeof text, "%.1f%%", Spread(a, b) * 100);
    return text;
}

bool Fresh(const ProviderVoice& voice, long long now)
{
    // The bound is inclusive, so a quote exactly 259200 seconds old still counts as a voice.
    return voice.quotedAt >= now - CONSENSUS_WINDOW_SECONDS;
}

// The later quote, and of one moment the provider first in the order.
bool Better(const ProviderVoice& a, const ProviderVoice& b)
{
    if (a.quotedAt != b.quotedAt)
        return a.quotedAt > b.quotedAt;
    // For the same second, the provider earlier in PROVIDER_ORDER wins.
    return ProviderRank(a.provider) < ProviderRank(b.provider);
}

ProviderVoice* VoiceOf(CurrencyVoices& voices, std::string_view provider)
{
    // A linear scan, since a currency has at most MAX_VOICES voices.
    for (ProviderVoice& v : voices.voices)
        if (v.provider == provider)
            return &v;
    return nullptr;
}

// Adds the answer's codes the board lacks, in one pass over the two sorted lists.
void AddCurrencies(ConsensusBoard& board, const RateSet& incoming)
{
    // The first pass only counts the answer's codes missing from the board. An answer bringing no
    // new code returns without rebuilding the vector.
    std::size_t missing = 0;
    auto have = board.currencies.begin();
    for (const CurrencyQuote& q : incoming.quotes) {
        while (have != board.currencies.end() && have->code < q.code)
            ++have;
        if (have == board.currencies.end() || have->code != q.code)
            ++missing;
    }
    if (missing == 0)
        return;
    // The second pass moves the existing entries and adds the missing ones in code order. Board
    // {EUR, USD} with answer {GBP, USD} gives {EUR, GBP, USD}, with the voices moved, not copied.
    std::vector<CurrencyVoices> merged;
    merged.reserve(board.currencies.size() + missing);
    have = board.currencies.begin();
    for (const CurrencyQuote& q : incoming.quotes) {
        while (have != board.currencies.end() && have->code < q.code)
            merged.push_back(std::move(*have++));
        if (have != board.currencies.end() && have->code == q.code)
            merged.push_back(std::move(*have++));
        else
            merged.push_back({q.code, {}});
    }
    // Board codes after the answer's last code are appended last.
    std::move(have, board.currencies.end(), std::back_inserter(merged));
    board.currencies = std::move(merged);
}

// Puts a provider's voice in its place (one a provider, in the table's
// order), keeping whether its earlier value was held. 0 when the currency
// already has MAX_VOICES others.
ProviderVoice* SetVoice(CurrencyVoices& voices, ProviderVoice voice)
{
    if (ProviderVoice* mine = VoiceOf(voices, voice.provider)) {
        // The old held flag is kept so that CheckAgainstProviders can compare it with the new
        // verdict and note the change.
        voice.held = mine->held;
        *mine = std::move(voice);
        return mine;
    }
    if (voices.voices.size() >= MAX_VOICES)
        return nullptr;
    std::size_t rank = ProviderRank(voice.provider);
    // A new voice goes before the first voice of a later rank, which keeps the table's order.
    auto at = std::find_if(voices.voices.begin(), voices.voices.end(),
                           [rank](const ProviderVoice& v) { return ProviderRank(v.provider) > rank; });
    return &*voices.voices.insert(at, std::move(voice));
}

// The verdict on one voice.
struct Verdict {
    bool held = false;
    std::string reason;
};

std::string NamesOf(const ProviderVoice* const* voices, std::size_t n)
{
    std::string names;
    for (std::size_t i = 0; i < n; ++i)
        names += (i == 0 ? "" : i + 1 == n ? " and " : ", ") + voices[i]->provider;
    return names;
}

// Judges the voices of one currency made within the window: with two or
// more on the median's side, the others are held; otherwise the voice
// closest to the rate served now stands (with none served, the first in the
// provider order) and those that disagree with it are held. verdicts has
// one place per voice.
void Judge(const CurrencyVoices& voices, const CurrencyQuote* served, long long now, double tolerance,
           Verdict* verdicts)
{
    const ProviderVoice* fresh[MAX_VOICES];
    // The verdicts array is indexed over all voices, stale ones included, so each fresh voice
    // keeps its original place.
    std::size_t at[MAX_VOICES];  // each fresh voice's place in voices
    std::size_t n = 0;
    for (std::size_t i = 0; i < voices.voices.size(); ++i) {
        if (Fresh(voices.voices[i], now)) {
            fresh[n] = &voices.voices[i];
            at[n++] = i;
        }
    }
    // With fewer than two fresh voices there is nothing to compare, so nothing is held.
    if (n < 2)
        return;
    auto hold = [&](std::size_t k, std::string reason) {
        verdicts[at[k]].held = true;
        verdicts[at[k]].reason = std::move(reason);
    };
    if (n >= 3) {
        double rates[MAX_VOICES];
        for (std::size_t k = 0; k < n; ++k)
            rates[k] = fresh[k]->rate;
        std::sort(rates, rates + n);
        // An odd count takes the middle rate. An even count takes the geometric mean of the two
        // middle rates: 1, 2, 3, 4 gives sqrt(6), about 2.449.
        double median = n % 2 ? rates[n / 2] : std::sqrt(rates[n / 2 - 1] * rates[n / 2]);
        std::size_t agreeing = 0;
        for (std::size_t k = 0; k < n; ++k)
            agreeing += ValuesAgree(fresh[k]->rate, median, tolerance);
        // Rates 1.00, 1.02 and 1.20 with tolerance 0.03 give median 1.02. 1.00 and 1.02 agree with
        // it, and 1.20 (17.6% apart) is held.
        if (agreeing >= 2) {
            for (std::size_t k = 0; k < n; ++k)
                if (!ValuesAgree(fresh[k]->rate, median, tolerance))
                    hold(k, PercentApart(fresh[k]->rate, median) + " from " + RateText(median) + ", the median of " +
                             NamesOf(fresh, n));
            // When two or more agree with the median, the median rule decides alone.
            return;
        }
    } else if (ValuesAgree(fresh[0]->rate, fresh[1]->rate, tolerance)) {
        // Two fresh voices within tolerance: neither is held.
        return;
    }
    // This fallback is reached when fewer than two voices sit near the median, or a pair
    // disagrees. The strict < keeps the earlier voice on ties. With no rate served, the first
    // fresh voice in provider order stands.
    std::size_t standing = 0;
    if (served) {
        for (std::size_t k = 1; k < n; ++k)
            if (Spread(fresh[k]->rate, served->rate) < Spread(fresh[standing]->rate, served->rate))
                standing = k;
    }
    const ProviderVoice& kept = *fresh[standing];
    for (std::size_t k = 0; k < n; ++k) {
        if (k == standing || ValuesAgree(fresh[k]->rate, kept.rate, tolerance))
            continue;
        hold(k, PercentApart(fresh[k]->rate, kept.rate) + " from " + kept.provider + "'s " + RateText(kept.rate) +
                 (served ? ", which is closer to the rate served (" + RateText(served->rate) + ")"
                         : ", first in the provider order (no rate served yet)"));
    }
}

}  // namespace

bool ValuesAgree(double a, double b, double tolerance)
{
    // The slack lets values exactly the tolerance apart, such as 1.03 against 1.00 at 0.03, agree
    // despite floating-point rounding.
    return Spread(a, b) <= tolerance + TOLERANCE_SLACK;
}

void CheckAgainstProviders(ConsensusBoard& board, RateSet& incoming, const RateSet* served, long long now,
                           ConsensusOutcome& outcome)
{
    // After this call every code of the answer has a board entry, so the walk below needs no end
    // check.
    AddCurrencies(board, incoming);
    std::vector<CurrencyQuote> taken;
    taken.reserve(incoming.quotes.size());
    // The board, the answer and the served set are all sorted by code: one walk.
    auto voices = board.currencies.begin();
    // The default iterator is never read when served is null.
    auto servedAt = served ? served->quotes.begin() : std::vector<CurrencyQuote>::const_iterator();
    for (CurrencyQuote& q : incoming.quotes) {
        while (voices->code < q.code)
            ++voices;
        const CurrencyQuote* nowServed = nullptr;
        if (served) {
            while (servedAt != served->quotes.end() && servedAt->code < q.code)
                ++servedAt;
            if (servedAt != served->quotes.end() && servedAt->code == q.code)
                nowServed = &*servedAt;
        }
        long long quotedAt = QuoteUnixTime(q.date, q.time);
        ProviderVoice* mine = VoiceOf(*voices, q.provider);
        // The skipped quote is also left out of taken, so it leaves the answer.
        if (mine && mine->quotedAt > quotedAt)
            continue;  // older than what this provider said before: a lagging copy
        // When the currency already has MAX_VOICES other providers, the quote gets no voice and is
        // dropped from the answer as well.
        if (!SetVoice(*voices, {q.provider, q.rate, q.date, q.time, quotedAt}))
            continue;
        // Verdicts start not held, so when Judge holds nothing (too few fresh voices) every voice
        // comes out cleared.
        Verdict verdicts[MAX_VOICES];
        Judge(*voices, nowServed, now, board.tolerance, verdicts);

        // One line when a value is held back, one when its provider agrees again.
        const ProviderVoice* best = nullptr;
        std::size_t standing = 0;
        for (std::size_t i = 0; i < voices->voices.size(); ++i) {
            ProviderVoice& v = voices->voices[i];
            bool wasHeld = v.held;
            v.held = verdicts[i].held;
            v.reason = std::move(verdicts[i].reason);
            // Each voice newly held counts once. The answering provider's own voice counts again
            // on every answer that keeps it held.
            if (v.held && (!wasHeld || v.provider == q.provider))
                ++outcome.held[v.provider];
            // Only the transition into held is withdrawn, so a value stays withdrawn once until it
            // is let through.
            if (v.held && !wasHeld && outcome.keepStanding)
                outcome.withdrawn.push_back({q.code, {}, v.rate, v.date, v.time, v.provider});
            if (v.held && !wasHeld)
                outcome.notes.push_back("held back " + q.code + " of " + v.provider + " at " + RateText(v.rate) + ": " +
                                        v.reason);
            else if (!v.held && wasHeld)
                outcome.notes.push_back(q.code + " of " + v.provider + " at " + RateText(v.rate) +
                                        " is no longer held back");
            // Stale or held voices cannot be chosen; the rest count toward standing.
            if (v.held || !Fresh(v, now))
                continue;
            ++standing;
            if (!best || Better(v, *best))
                best = &v;
        }
        // best is null only when no voice of the currency is both fresh and not held.
        if (!best) {
            taken.push_back(std::move(q));  // no voice within the window: merged by its time alone
            continue;
        }
        const ProviderVoice* servedVoice = nowServed ? VoiceOf(*voices, nowServed->provider) : nullptr;
        // The served quote counts as displaced when its provider's voice is now held.
        bool displaced = servedVoice && servedVoice->held;
        // A currency is corroborated when at least two fresh voices stand unheld.
        if (standing >= 2)
            outcome.corroborated.insert(q.code);
        if (outcome.keepStanding) {
            for (const ProviderVoice& v : voices->voices)
                if (!v.held && Fresh(v, now))
                    outcome.standing.push_back({q.code, {}, v.rate, v.date, v.time, v.provider});
        }
        // When the answering provider's voice is held, or another standing voice is later, q takes
        // that voice's quote and provider. An oxr value held against ecb's is replaced by ecb's
        // quote.
        if (best->provider != q.provider) {
            q.rate = best->rate;
            q.date = best->date;
            q.time = best->time;
            q.provider = best->provider;
        }
        if (displaced)
            outcome.displaced.push_back(q.code);
        taken.push_back(std::move(q));
    }
    // The answer now holds one chosen quote per kept code, still in code order.
    incoming.quotes = std::move(taken);
}

void ReplaceDisplaced(RateSet& merged, const RateSet& incoming, const std::vector<std::string>& displaced)
{
    for (const std::string& code : displaced) {
        const CurrencyQuote* chosen = FindQuote(incoming, code);
        // The binary search needs merged sorted by code.
        auto it = std::lower_bound(merged.quotes.begin(), merged.quotes.end(), code,
                                   [](const CurrencyQuote& q, const std::string& c) { return q.code < c; });
        // A code missing from either set is skipped and left unchanged.
        if (!chosen || it == merged.quotes.end() || it->code != code)
            continue;
        it->rate = chosen->rate;
        it->date = chosen->date;
        it->time = chosen->time;
        it->provider = chosen->provider;
    }
}

ConsensusBoard BoardOfServedSet(const RateSet& served)
{
    ConsensusBoard board;
    for (const CurrencyQuote& q : served.quotes) {
        // A rank equal to the table's size marks a provider not in PROVIDER_ORDER, and those
        // quotes are skipped. The board follows the served set's order, so it is sorted when that
        // set is.
        if (ProviderRank(q.provider) == std::size(PROVIDER_ORDER))
            continue;
        board.currencies.push_back({q.code, {{q.provider, q.rate, q.date, q.time, QuoteUnixTime(q.date, q.time)}}});
    }
    return board;
}

void KeepVoicesOf(ConsensusBoard& board, const std::vector<std::string>& providers)
{
    for (CurrencyVoices& c : board.currencies)
        std::erase_if(c.voices, [&](const ProviderVoice& v) {
            // A voice stays only if its provider is in the list, found by a linear search per
            // voice.
            return std::find(providers.begin(), providers.end(), v.provider) == providers.end();
        });
    // Currencies left with no voice are removed, so the board holds no empty entries.
    std::erase_if(board.currencies, [](const CurrencyVoices& c) { return c.voices.empty(); });
}

const CurrencyVoices* FindVoices(const ConsensusBoard& board, std::string_view code)
{
    // The lookup is a binary search and relies on the board staying sorted by code.
    auto it = std::lower_bound(board.currencies.begin(), board.currencies.end(), code,
                               [](const CurrencyVoices& c, std::string_view k) { return c.code < k; });
    return it != board.currencies.end() && it->code == code ? &*it : nullptr;
}

const char* VoiceState(const ProviderVoice& voice, const CurrencyQuote* served, long long now)
{
    // Staleness is checked first, so a held voice beyond the window reads "stale".
    if (!Fresh(voice, now))
        return "stale";
    if (voice.held)
        return "held";
    // The voice counts as served only when provider, rate, date and time all equal the served
    // quote.
    bool isServed = served && served->provider == voice.provider && served->rate == voice.rate &&
        served->date == voice.date && served->time == voice.time;
    return isServed ? "served" : "agrees";
}

std::string ServedReason(const CurrencyVoices* voices, const CurrencyQuote& served, long long now)
{
    std::size_t standing = 0, held = 0;
    bool servedStands = false;
    if (voices) {
        for (const ProviderVoice& v : voices->voices) {
            if (!Fresh(v, now))
                continue;
            // Only fresh voices are counted; stale ones affect no branch below.
            v.held ? ++held : ++standing;
            servedStands = servedStands || std::string_view(VoiceState(v, &served, now)) == "served";
        }
    }
    // The tests run from the weakest case to the strongest, and the first that fits gives the
    // reason.
    if (standing == 0)
        return "no provider has quoted it within 3 days";
    if (!servedStands)
        return "no later quote of a provider in agreement has replaced it";
    if (standing >= 2)
        return "the latest of " + std::to_string(standing) + " providers in agreement";
    if (held > 0)
        return "the only provider not held back";
    return "the only provider quoting it within 3 days";
}

std::size_t HeldCurrencies(const ConsensusBoard& board, std::string_view provider, long long now)
{
    std::size_t held = 0;
    for (const CurrencyVoices& c : board.currencies)
        for (const ProviderVoice& v : c.voices)
            if (v.provider == provider && v.held && Fresh(v, now))
                ++held;
    return held;
}

}  // namespace kelvix::service
