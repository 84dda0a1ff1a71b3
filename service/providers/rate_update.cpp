// The update pipeline: one accepted set through the checks and the merge to
// the history, the saved set and the served snapshot, in that order.
#include "service/providers/rate_update.h"

#include <algorithm>

#include "service/rates/data_folder.h"

namespace kelvix::service {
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

// Saves the set unless it is the one saved already (a failed save is tried
// again with the next set, changed or not).
void SaveStep(const RateSet& merged, bool changed, const std::string& dataDir, UpdateState& state, UpdateReport& report)
{
    if (dataDir.empty() || !(changed || state.unsaved))
        return;
    std::string why;
    int saved = SaveRateSetFile(dataDir, merged, why);
    state.unsaved = !saved;
    report.saveNote = DescribeSave(dataDir, saved, why);
}

}  // namespace

int ApplyRateSet(RateStore& store, UpdateState& state, const std::string& provider, RateSet incoming,
                 const std::string& dataDir, long long now, UpdateReport& report)
{
    auto done = [&state](UpdateStep step) {
        if (state.afterStep)
            state.afterStep(step);
    };
    std::shared_ptr<const RateSnapshot> previous = CurrentRates(store);
    for (CurrencyQuote& q : incoming.quotes)
        q.provider = provider;
    // 1. Check: the rules of every incoming set, then the jumps held back.
    SetRules rules{now, &state.operatorCodes, previous ? &previous->set : nullptr};
    if (!CheckIncomingSet(incoming, rules, report.notes, report.error))
        return UPDATE_REJECTED;
    ConsensusOutcome consensus;
    CheckAgainstProviders(state.consensus, incoming, previous ? &previous->set : nullptr, now, consensus);
    report.notes.insert(report.notes.end(), consensus.notes.begin(), consensus.notes.end());
    report.held = consensus.held;
    if (previous)
        HoldBackJumps(incoming, previous->set, provider, state.held, report.notes, &consensus.corroborated);
    done(STEP_CHECKED);
    // 2. Merge into the served set; a served value the providers now outvote gives way.
    std::vector<HistoryRow> rows = state.history ? HistoryRowsOfSet(incoming) : std::vector<HistoryRow>();
    RateSet merged = previous ? MergeRateSets(previous->set, incoming) : incoming;
    ReplaceDisplaced(merged, incoming, consensus.displaced);
    if (!NormaliseRateSet(merged)) {
        report.error = "merged set fails the checks";
        return UPDATE_REJECTED;
    }
    bool changed = !previous || !SameRateSets(previous->set, merged);
    done(STEP_MERGED);
    // 3. Record in the history the quotes the merge took, before the saved
    // set that holds them replaces the old one.
    if (changed)
        RecordAccepted(state.history, merged, std::move(rows), state, report);
    done(STEP_RECORDED);
    // 4. Save it.
    SaveStep(merged, changed, dataDir, state, report);
    done(STEP_SAVED);
    // 5. Serve it.
    if (changed)
        InstallRates(store, MakeSnapshot(std::move(merged)));
    done(STEP_SERVED);
    return changed ? UPDATE_INSTALLED : UPDATE_UNCHANGED;
}

}  // namespace kelvix::service
