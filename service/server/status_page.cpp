// Status page JSON, built from one snapshot so that it always describes the
// set being served at that moment, and the providers' states beside it.
#include "service/server/status_page.h"

#include <nlohmann/json.hpp>

#include <set>

#include "service/rates/quote_dates.h"

namespace kelvix::service {
namespace {

using nlohmann::json;

// Unix seconds as "YYYY-MM-DDTHH:MM:SSZ"; null for 0 (never).
json IsoTime(long long seconds)
{
    // IsoMomentText yields an empty text for a time it has no moment for, and that becomes JSON
    // null rather than "", so a reader can test the field for null.
    std::string text = IsoMomentText(seconds);
    return text.empty() ? json(nullptr) : json(text);
}

// Each provider's latest value of a currency, how it stands and why.
json ProviderQuotes(const CurrencyVoices* voices, const CurrencyQuote& served, long long now)
{
    json list = json::array();
    // Without a consensus entry for the currency the list stays empty rather than null, so
    // "provider_quotes" has the same type on every quote.
    if (!voices)
        return list;
    for (const ProviderVoice& v : voices->voices) {
        json item = {{"provider", v.provider},
                     {"rate", v.rate},
                     {"quoted_at", IsoTime(v.quotedAt)},
                     {"state", VoiceState(v, &served, now)}};
        // Only a held voice carries "reason"; for the others the key is absent, not null.
        if (v.held)
            item["reason"] = v.reason;
        list.push_back(std::move(item));
    }
    return list;
}

}  // namespace

long CountStaleQuotes(const RateSet& set, long long now)
{
    long stale = 0;
    for (const CurrencyQuote& q : set.quotes) {
        long long quoted = QuoteUnixTime(q.date, q.time);
        // A quote whose date and time QuoteUnixTime cannot read (negative) is never counted. The
        // test is strict: a quote exactly 259200 seconds (three days) old is not stale, and one
        // 259201 seconds old is.
        if (quoted >= 0 && now - quoted > STALE_AFTER_SECONDS)
            ++stale;
    }
    return stale;
}

std::string BuildStatusPage(const RateSnapshot& snapshot, const std::vector<ProviderStatus>& providers, long long now,
                            const ConsensusBoard* consensus)
{
    json quotes = json::array();
    // A std::set keeps each provider once and in name order, so the attribution list has no
    // repeats and a stable order.
    std::set<std::string> credited;  // providers whose quotes are served or who are asked
    for (const CurrencyQuote& q : snapshot.set.quotes) {
        long long quoted = QuoteUnixTime(q.date, q.time);
        // -1 marks a quote time that could not be read; a time ahead of now clamps to 0, so a
        // quote dated 100 seconds in the future shows an age of 0.
        long long age = quoted < 0 ? -1 : std::max(0LL, now - quoted);
        if (!q.provider.empty())
            credited.insert(q.provider);
        quotes.push_back({{"code", q.code},
                          {"name", q.name},
                          {"rate", q.rate},
                          {"date", q.date},
                          {"time", q.time},
                          {"quoted_at", IsoTime(quoted)},
                          {"provider", q.provider.empty() ? json(nullptr) : json(q.provider)},
                          {"age_seconds", age}});
        // "why" and "provider_quotes" are added only when a consensus board was passed; without
        // one each quote has just the fields above.
        if (consensus) {
            const CurrencyVoices* voices = FindVoices(*consensus, q.code);
            quotes.back()["why"] = ServedReason(voices, q, now);
            quotes.back()["provider_quotes"] = ProviderQuotes(voices, q, now);
        }
    }
    json configured = json::array();
    for (const ProviderStatus& p : providers) {
        // Configured providers are credited even when none of their quotes is served.
        credited.insert(p.provider->name);
        configured.push_back({{"name", p.provider->name},
                              {"last_success", IsoTime(p.lastSuccess)},
                              {"last_failure", IsoTime(p.lastFailure)},
                              {"last_error", p.lastError.empty() ? json(nullptr) : json(p.lastError)},
                              {"failures_in_row", p.failuresInRow},
                              {"next_fetch", IsoTime(p.nextFetch)}});
    }
    json attribution = json::array();
    for (const std::string& name : credited) {
        // A name FindProvider does not know gets no attribution entry.
        if (const Provider* kind = FindProvider(name))
            attribution.push_back({{"provider", name}, {"source", kind->title}, {"credit", kind->attribution}});
    }
    json page = {{"generated_at", IsoTime(now)},
                 {"currencies", snapshot.set.quotes.size()},
                 {"older_than_3_days", CountStaleQuotes(snapshot.set, now)},
                 {"providers", configured},
                 {"attribution", attribution},
                 {"quotes", quotes}};
    // dump(1) indents each level by one space; the trailing newline ends the body with a line end.
    return page.dump(1) + "\n";
}

}  // namespace kelvix::service
