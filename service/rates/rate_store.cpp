// Snapshot swap and the application of a new set from any provider.
#include "service/rates/rate_store.h"

#include <algorithm>

#include "service/rates/currency_page.h"

namespace kelvix::service {

std::shared_ptr<RateSnapshot> MakeSnapshot(RateSet set)
{
    auto snapshot = std::make_shared<RateSnapshot>();
    snapshot->page = BuildCurrencyPage(set);
    snapshot->quoteLines = BuildQuoteLines(set);
    snapshot->set = std::move(set);
    return snapshot;
}

std::shared_ptr<const RateSnapshot> CurrentRates(const RateStore& store)
{
    std::lock_guard<std::mutex> lock(store.mutex);
    return store.current;
}

void InstallRates(RateStore& store, std::shared_ptr<RateSnapshot> snapshot, std::time_t now)
{
    std::shared_ptr<const RateSnapshot> old;
    {
        std::lock_guard<std::mutex> lock(store.mutex);
        old = std::move(store.current);
        // The new content's date is when it is first served, even should the
        // clock have gone back: a date never lies ahead of the answers' Date.
        snapshot->modifiedAt = now;
        snapshot->earlierModifiedAt = old ? std::max(old->modifiedAt, old->earlierModifiedAt) : 0;
        store.current = std::move(snapshot);
    }
    // The old set is freed here (or by its last reader), outside the lock.
}

namespace {

// Writes the history of the quotes the merge took (an older one it refused
// is not the served rate of its day), with those of a failed write before.
void RecordAccepted(HistoryStore* history, const RateSet& merged, std::vector<HistoryRow> rows, UpdateState& state,
                    UpdateReport& report)
{
    if (!history)
        return;
    auto refused = [&](const HistoryRow& row) {
        const CurrencyQuote* served = FindQuote(merged, row.code);
        return !served || served->rate != row.rate || DayOfQuoteDate(served->date) != row.day;
    };
    rows.erase(std::remove_if(rows.begin(), rows.end(), refused), rows.end());
    rows.insert(rows.begin(), state.unrecorded.begin(), state.unrecorded.end());
    if (rows.empty())
        return;
    std::string why;
    if (RecordHistory(*history, rows, why)) {
        state.unrecorded.clear();
        return;
    }
    report.notes.push_back(why + "; tried again with the next set");
    // At most a day's worth of every currency waits: the newest rows.
    if (rows.size() > MAX_CURRENCIES)
        rows.erase(rows.begin(), rows.end() - std::ptrdiff_t(MAX_CURRENCIES));
    state.unrecorded = std::move(rows);
}

}  // namespace

int ApplyRateSet(RateStore& store, UpdateState& state, const std::string& provider, RateSet incoming,
                 const std::string& dataDir, long long now, UpdateReport& report)
{
    std::shared_ptr<const RateSnapshot> previous = CurrentRates(store);
    for (CurrencyQuote& q : incoming.quotes)
        q.provider = provider;
    SetRules rules{now, &state.operatorCodes, previous ? &previous->set : nullptr};
    if (!CheckIncomingSet(incoming, rules, report.notes, report.error))
        return UPDATE_REJECTED;
    if (previous)
        HoldBackJumps(incoming, previous->set, provider, state.held, report.notes);
    std::vector<HistoryRow> rows = store.history ? HistoryRowsOfSet(incoming) : std::vector<HistoryRow>();
    RateSet merged = previous ? MergeRateSets(previous->set, incoming) : std::move(incoming);
    if (!NormaliseRateSet(merged)) {
        report.error = "merged set fails the checks";
        return UPDATE_REJECTED;
    }
    bool changed = !previous || !SameRateSets(previous->set, merged);
    if (changed)
        InstallRates(store, MakeSnapshot(merged));
    // An unchanged set is not written again, unless its last save failed.
    if (!dataDir.empty() && (changed || state.unsaved)) {
        std::string why;
        int saved = SaveRateSetFile(dataDir, merged, why);
        state.unsaved = !saved;
        report.saveNote = DescribeSave(dataDir, saved, why);
    }
    if (changed)
        RecordAccepted(store.history.get(), merged, std::move(rows), state, report);
    return changed ? UPDATE_INSTALLED : UPDATE_UNCHANGED;
}

}  // namespace kelvix::service
