// The history fill's attempts and its thread.
#include "service/providers/history_fill.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "service/history/history_import.h"
#include "service/providers/ecb_history.h"
#include "service/providers/feed_refresh.h"

namespace kelvix::service {

// The first provider with a default history URL wins. Its whole-history URL is used if set, marked
// whole; otherwise the URL HistoryUrlOf gives is used. An empty target means there is none, and
// StartHistoryFill then starts nothing.
FillTarget FillTargetOf(const std::vector<ProviderSettings>& providers)
{
    for (const ProviderSettings& p : providers) {
        if (!p.provider || !p.provider->defaultHistoryUrl)
            continue;
        if (!p.fullHistoryUrl.empty())
            return {p.provider->name, p.fullHistoryUrl, true};
        if (std::string url = HistoryUrlOf(p); !url.empty())
            return {p.provider->name, url, false};
    }
    return {};
}

long long NextFillAttempt(int failuresInRow, long long now)
{
    // A failuresInRow of 1 waits FIRST_RETRY_SECONDS, 2 waits twice that and 3 four times, up to
    // MAX_FILL_WAIT_SECONDS. The clamp treats 0 or fewer as 1 and keeps the shift at 20 or less.
    int doublings = std::clamp(failuresInRow - 1, 0, 20);
    return now + std::min<long long>((long long)FIRST_RETRY_SECONDS << doublings, MAX_FILL_WAIT_SECONDS);
}

int FillHistoryOnce(ProviderRunner& r, const FillTarget& target, long long now, std::string& error)
{
    HistoryStore& history = *r.update.history;
    const std::string& name = target.provider;
    long held = HistoryDayCount(history);
    // A partial file only tops up a history that holds fewer than MIN_HISTORY_DAYS days. A whole
    // file is always read, then compared by day count.
    if (!target.whole && held >= MIN_HISTORY_DAYS)
        return 1;  // a history grows: counted once a run
    HistoryDays days;
    std::string why;
    {
        // The reader lives only in this block, so its parser is freed before the import, while the
        // days it filled remain.
        EcbHistoryReader reader(days);
        FetchResult fetched;
        LongFetchLimits limits;
        limits.maxBytes = MAX_HISTORY_DOCUMENT_BYTES;
        auto take = [&](std::string_view piece) { return ReadEcbHistory(reader, piece, false, why); };
        if (!FetchUrlInPieces(target.url, take, limits, fetched, &r.stopping) ||
            !ReadEcbHistory(reader, {}, true, why)) {
            error = why.empty() ? "history file not fetched (" + fetched.error + ")" : "history file refused (" + why + ")";
            return 0;
        }
    }
    if (target.whole && held >= long(days.days.size())) {
        LogProviderLine(r, LEVEL_INFO, name,
                        "history: holds " + std::to_string(held) + " days, the history file " +
                            std::to_string(days.days.size()) + ": nothing to fill");
        return 1;
    }
    // The rules of the moment; the import itself runs without the runner's lock.
    std::set<std::string> operatorCodes;
    std::shared_ptr<const RateSnapshot> served;
    {
        // Copied under the lock. The shared pointer keeps the served snapshot alive after the lock
        // is released.
        std::lock_guard<std::mutex> lock(r.mutex);
        operatorCodes = r.update.operatorCodes;
        served = CurrentRates(*r.store);
    }
    SetRules rules{now, &operatorCodes, served ? &served->set : nullptr};
    HistoryImport result;
    int ok = ImportHistoryDays(history, days, name, rules, result, {FILL_DAYS_PER_WRITE, &r.stopping});
    for (const std::string& note : result.notes)
        LogProviderLine(r, LEVEL_INFO, name, "history: " + note);
    if (!ok) {
        error = "history file not imported (" + result.error + ")";
        return 0;
    }
    LogProviderLine(r, LEVEL_INFO, name,
                    "history: filled " + std::to_string(result.days) + " days from " +
                        (target.whole ? "the whole history file" : "its history file"));
    return 1;
}

void StartHistoryFill(ProviderRunner& r)
{
    FillTarget target = FillTargetOf(r.configured);
    if (!r.update.history || target.url.empty() || r.fill.doneUrl == target.url)
        return;
    // Counted before the thread starts and uncounted as it ends, with the lock held.
    ++r.running;
    r.threads.emplace_back([&r, target] {
        std::unique_lock<std::mutex> lock(r.mutex);
        while (!r.stopping && r.fill.doneUrl != target.url) {
            long long wait = r.fill.nextAttempt - std::time(nullptr);
            if (wait > 0) {
                // The wait ends early once stopping is set, and continue then rechecks the loop's
                // condition.
                r.wake.wait_for(lock, std::chrono::seconds(wait), [&r] { return r.stopping.load(); });
                continue;
            }
            // The lock is released for the fetch and the import, which run under the long fetch
            // limits.
            lock.unlock();
            std::string error;
            int done = FillHistoryOnce(r, target, std::time(nullptr), error);
            // The file and its days are freed: their memory goes back to the system.
            malloc_trim(0);
            lock.lock();
            if (done) {
                // A done URL ends the loop and makes later StartHistoryFill calls for the same URL
                // do nothing.
                r.fill.doneUrl = target.url;
                r.fill.failures = 0;
            } else if (!r.stopping) {
                r.fill.nextAttempt = NextFillAttempt(++r.fill.failures, std::time(nullptr));
                LogProviderLine(r, LEVEL_WARN, target.provider, error + "; tried again later");
            }
        }
        --r.running;
    });
}

}  // namespace kelvix::service
