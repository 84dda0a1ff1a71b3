// Provider threads, their schedule and the application of their answers.
#include "service/providers/provider_schedule.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "service/providers/feed_refresh.h"
#include "service/providers/history_fill.h"
#include "service/providers/provider_ages.h"
#include "service/metrics.h"
#include "service/rates/quote_dates.h"

namespace kelvix::service {

// Writes nothing without a log. Each line is flushed at once so it is seen even if the process
// ends soon after.
void LogProviderLine(ProviderRunner& r, LogLevel level, const std::string& name, const std::string& text)
{
    if (!r.log)
        return;
    // With one provider the lines read as they always did.
    std::string tag = r.configured.size() > 1 ? name + ": " : "";
    std::string line = LogLine(r.logFormat, level, "", "refresh: " + tag + text, std::time(nullptr));
    std::fwrite(line.data(), 1, line.size(), r.log);
    std::fflush(r.log);
}

namespace {

void Log(ProviderRunner& r, LogLevel level, const std::string& name, const std::string& text)
{
    LogProviderLine(r, level, name, text);
}

// Applies a fetched answer; false with error set when it is refused.
bool ApplyAnswer(ProviderRunner& r, const ProviderSettings& provider, const std::string& body, long long now,
                 FetchOutcome& outcome, std::string& error)
{
    RateSet set;
    // The provider's own parser fills the set and may announce its next update in
    // outcome.providerNext.
    if (!provider.provider->parse(body, set, outcome.providerNext, error))
        return false;
    for (const CurrencyQuote& q : set.quotes)
        outcome.newestQuote = std::max(outcome.newestQuote, QuoteUnixTime(q.date, q.time));
    UpdateReport report;
    int result = ApplyRateSet(*r.store, r.update, provider.provider->name, std::move(set), r.dataDir, now, report);
    // The update's notes are logged even when the set is then rejected.
    for (const std::string& note : report.notes)
        Log(r, LEVEL_WARN, provider.provider->name, note);
    if (result == UPDATE_REJECTED) {
        error = report.error;
        return false;
    }
    // Held values are counted in the metrics only for an answer that was not rejected.
    for (const auto& [name, values] : report.held)
        CountHeldValues(name, values);
    // Called with r.mutex held by RefreshProvider, so the consensus copied for the board is
    // consistent.
    PostConsensus(r.board, std::make_shared<const ConsensusBoard>(r.update.consensus));
    std::size_t count = CurrentRates(*r.store)->set.quotes.size();
    std::string saved = report.saveNote.empty() ? std::string() : "; " + report.saveNote;
    if (result == UPDATE_UNCHANGED)
        Log(r, LEVEL_INFO, provider.provider->name,
            "no change; still serving " + std::to_string(count) + " currencies" + saved);
    else
        Log(r, LEVEL_INFO, provider.provider->name, "now serving " + std::to_string(count) + " currencies" + saved);
    return true;
}

}  // namespace

// Returns empty when the provider kind has no history file. An explicit historyUrl wins. Otherwise
// the default history file is used only while the provider uses its default url, so a custom url
// gets no history.
std::string HistoryUrlOf(const ProviderSettings& provider)
{
    const Provider* kind = provider.provider;
    if (!kind || !kind->defaultHistoryUrl)
        return {};
    if (!provider.historyUrl.empty())
        return provider.historyUrl;
    return provider.url == kind->defaultUrl ? kind->defaultHistoryUrl : std::string();
}

int ParseProviderAnswer(std::string_view name, std::string_view body, RateSet& set, long long& nextUpdate,
                        std::string& error)
{
    const Provider* provider = FindProvider(name);
    if (!provider) {
        error = "unknown provider";
        return 0;
    }
    return provider->parse(body, set, nextUpdate, error);
}

// On success the wait is the interval, or, when the provider announced a later update, until 60
// seconds after it. For example, now = 1000 and providerNext = 4000 give a wait of 3060.
long long NextFetchTime(const ProviderSettings& provider, int failuresInRow, const FetchOutcome& outcome, long long now)
{
    long long spacing = provider.provider->minSpacing;
    long long wait = provider.intervalSeconds;
    if (outcome.ok) {
        if (outcome.providerNext > now)
            wait = outcome.providerNext + 60 - now;
    } else {
        // On failure the wait doubles with each failure after the first, with at most 20
        // doublings. For example, 3 failures in a row give 4 × FIRST_RETRY_SECONDS, but never more
        // than the interval.
        int doublings = std::clamp(failuresInRow - 1, 0, 20);
        wait = std::min<long long>(wait, (long long)FIRST_RETRY_SECONDS << doublings);
        // Throttled: wait at least Retry-After, or the full interval when none was given.
        if (outcome.status == 429)
            wait = std::max<long long>(wait, outcome.retryAfter >= 0 ? outcome.retryAfter : provider.intervalSeconds);
    }
    // The wait is kept between the kind's minimum spacing and MAX_WAIT_SECONDS.
    return now + std::clamp<long long>(wait, spacing, MAX_WAIT_SECONDS);
}

void InitProviders(ProviderRunner& r, long long now)
{
    std::lock_guard<std::mutex> lock(r.mutex);
    r.status.clear();
    for (const ProviderSettings& provider : r.configured) {
        ProviderStatus status;
        status.provider = provider.provider;
        // nextFetch = now makes each thread fetch as soon as it starts; since may later be moved
        // back by RestoreProviderAges.
        status.nextFetch = now;
        status.since = now;
        r.status.push_back(status);
    }
    PostProviderBoard(r.board, r.status);
}

FetchOutcome RefreshProvider(ProviderRunner& r, std::size_t index, long long now)
{
    const ProviderSettings& provider = r.configured[index];
    FetchResult fetched;
    FetchOutcome outcome;
    // The fetch runs without r.mutex, and it can be cut short by StopProviders through r.stopping.
    int got = FetchUrl(provider.provider->request(provider.url, provider.key), fetched, &r.stopping);
    outcome.status = fetched.status;
    // An abandoned fetch changes no status, counter or saved ages.
    if (!got && r.stopping)
        return outcome;  // abandoned, not failed: it is asked again when the providers start next
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        std::string error = fetched.error;
        if (got) {
            outcome.ok = ApplyAnswer(r, provider, fetched.body, now, outcome, error);
            if (!outcome.ok)
                error = "rejected (" + error + ")";
        } else {
            // Retry-After is read only on a 429.
            if (fetched.status == 429)
                outcome.retryAfter = RetryAfterSeconds(fetched.retryAfter, now);
            error = "fetch failed (" + error + ")";
        }
        CountRefresh(provider.provider->name,
                     outcome.ok                  ? REFRESH_OK
                         : got                   ? REFRESH_REJECTED
                         : fetched.status == 429 ? REFRESH_THROTTLED
                                                 : REFRESH_FAILED);
        ProviderStatus& status = r.status[index];
        if (outcome.ok) {
            status.lastSuccess = now;
            status.newestQuote = outcome.newestQuote;
            status.failuresInRow = 0;
            status.failingSince = 0;
        } else {
            status.lastFailure = now;
            status.lastError = error;
            // failingSince is set only by the first failure of a run.
            if (status.failuresInRow++ == 0)
                status.failingSince = now;
            Log(r, LEVEL_WARN, provider.provider->name, error + "; keeping the current rates");
        }
        // The failure count has been updated just above, so the back-off already includes this
        // failure.
        status.nextFetch = NextFetchTime(provider, status.failuresInRow, outcome, now);
        PostProviderBoard(r.board, r.status);
    }
    // Ages are saved after r.mutex is released; SaveServiceAges reads the posted board under its
    // own lock.
    std::string error;
    if (!SaveServiceAges(r, error))
        Log(r, LEVEL_WARN, provider.provider->name, "cannot keep the ages: " + error);
    return outcome;
}

std::string ReplaceProviders(ProviderRunner& r, std::vector<ProviderSettings> providers, long long now)
{
    std::lock_guard<std::mutex> lock(r.mutex);
    std::vector<ProviderStatus> status;
    std::string line;
    for (const ProviderSettings& provider : providers) {
        // A provider with identical settings keeps its whole status. The same kind with changed
        // settings keeps its ages, but it is fetched at once and its failures are cleared.
        auto same = std::find(r.configured.begin(), r.configured.end(), provider);
        auto named = std::find_if(r.configured.begin(), r.configured.end(),
                                  [&](const ProviderSettings& p) { return p.provider == provider.provider; });
        ProviderStatus next;
        if (same != r.configured.end()) {
            next = r.status[std::size_t(same - r.configured.begin())];
        } else {
            if (named != r.configured.end())
                next = r.status[std::size_t(named - r.configured.begin())];  // its history stays
            else
                next.since = now;
            next.provider = provider.provider;
            next.nextFetch = now;
            next.failuresInRow = 0;
            next.failingSince = 0;
        }
        // Builds a summary such as "oxr unchanged, erapi added".
        line += (line.empty() ? "" : ", ") + std::string(provider.provider->name) +
            (same != r.configured.end()        ? " unchanged"
                 : named != r.configured.end() ? " changed"
                                               : " added");
        status.push_back(std::move(next));
    }
    // Kinds present before but absent now are reported as removed.
    for (const ProviderSettings& old : r.configured) {
        if (std::none_of(providers.begin(), providers.end(),
                         [&](const ProviderSettings& p) { return p.provider == old.provider; }))
            line += (line.empty() ? "" : ", ") + std::string(old.provider->name) + " removed";
    }
    // configured and status are replaced together, so index i names the same provider in both.
    r.configured = std::move(providers);
    r.status = std::move(status);
    PostProviderBoard(r.board, r.status);
    return line.empty() ? "no providers" : line;
}

void SetConsensusRules(ProviderRunner& r, double tolerance)
{
    std::lock_guard<std::mutex> lock(r.mutex);
    std::vector<std::string> names;
    for (const ProviderSettings& provider : r.configured)
        names.push_back(provider.provider->name);
    r.update.consensus.tolerance = tolerance;
    // Only the voices of the configured providers are kept in the consensus.
    KeepVoicesOf(r.update.consensus, names);
    PostConsensus(r.board, std::make_shared<const ConsensusBoard>(r.update.consensus));
}

void StartProviders(ProviderRunner& r)
{
    r.stopping = false;
    // running is set before any thread starts, so StopProviders can count each thread down.
    r.running = int(r.configured.size());
    for (std::size_t i = 0; i < r.configured.size(); ++i) {
        r.threads.emplace_back([&r, i] {
            std::unique_lock<std::mutex> lock(r.mutex);
            while (!r.stopping) {
                // Recomputed on every pass, because nextFetch can change while the thread sleeps.
                long long wait = r.status[i].nextFetch - std::time(nullptr);
                if (wait > 0) {
                    // The predicate makes the thread wake at once when stopping is set, even if
                    // the notification came before the wait began.
                    r.wake.wait_for(lock, std::chrono::seconds(wait), [&r] { return r.stopping.load(); });
                    continue;  // woken early or on time: look again
                }
                // The mutex is released during the fetch so other threads and callers are not held
                // up.
                lock.unlock();
                RefreshProvider(r, i, std::time(nullptr));
                // The answer and its parse are freed: give the memory back to
                // the system, so a large or refused answer leaves no trace.
                malloc_trim(0);
                lock.lock();
            }
            // Decremented as the thread ends; StopProviders polls this count before joining.
            --r.running;
        });
    }
    // The history fill starts after the provider threads; it runs on its own schedule.
    StartHistoryFill(r);
}

int StopProviders(ProviderRunner& r, std::chrono::milliseconds limit)
{
    using Clock = std::chrono::steady_clock;
    // One deadline bounds both the wait for the mutex and the wait for the threads.
    const Clock::time_point end = Clock::now() + limit;
    constexpr auto POLL = std::chrono::milliseconds(5);
    r.stopping = true;
    // A thread reads `stopping` under the mutex before it waits; once the
    // mutex has been free after the flag was set, none can go to sleep
    // without seeing it. A thread that holds it (applying an answer, saving
    // the set) sees the flag when it is done.
    bool locked;
    while (!(locked = r.mutex.try_lock()) && Clock::now() < end)
        std::this_thread::sleep_for(POLL);
    if (locked)
        r.mutex.unlock();
    // Notified only after the mutex has been free, so no thread can miss the wake-up.
    r.wake.notify_all();
    while (r.running > 0 && Clock::now() < end)
        std::this_thread::sleep_for(POLL);
    // Past the deadline, the threads still running are left unjoined and 0 is returned.
    if (r.running > 0)
        return 0;
    for (std::thread& thread : r.threads)
        thread.join();
    r.threads.clear();
    return 1;
}

}  // namespace kelvix::service
