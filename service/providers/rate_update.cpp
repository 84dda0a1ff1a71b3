// The update pipeline: one accepted set through the checks and the merge to
// the history, the saved set and the served snapshot, in that order.
#include "service/providers/rate_update.h"

#include <algorithm>

#include "service/rates/data_folder.h"

namespace kelvix::service {
namespace {

// What the history records of an answer: of a currency the providers
// voice, every voice not held back, each on its own day (the store keeps a
// day's latest quote, whatever the order they come in); of another, the
// answer's quote when the merge took it (an older one it refused is not
// the served rate of its day). Both lists sorted by code.
std::vector<HistoryRow> RowsToRecord(const RateSet& incoming, const std::vector<CurrencyQuote>& standing,
                                     const RateSet& merged)
{
    std::vector<HistoryRow> rows;
    auto voice = standing.begin();
    for (const CurrencyQuote& q : incoming.quotes) {
        while (voice != standing.end() && voice->code < q.code)
            ++voice;
        RateSet voiced;
        while (voice != standing.end() && voice->code == q.code)
            voiced.quotes.push_back(*voice++);
        if (voiced.quotes.empty()) {
            const CurrencyQuote* served = FindQuote(merged, q.code);
            if (served && served->rate == q.rate && served->date == q.date && served->provider == q.provider)
                voiced.quotes.push_back(q);
        }
        for (HistoryRow& row : HistoryRowsOfSet(voiced))
            rows.push_back(std::move(row));
    }
    return rows;
}

// Writes the rows to the history and withdraws the rows of values now held
// back, with those of a failed write before.
void RecordAccepted(HistoryStore* history, std::vector<HistoryRow> rows, std::vector<HistoryRow> withdrawn,
                    UpdateState& state, UpdateReport& report)
{
    if (!history)
        return;
    rows.insert(rows.begin(), state.unrecorded.begin(), state.unrecorded.end());
    withdrawn.insert(withdrawn.begin(), state.unwithdrawn.begin(), state.unwithdrawn.end());
    if (rows.empty() && withdrawn.empty())
        return;
    std::string why;
    if (ReviseHistory(*history, withdrawn, rows, why)) {
        state.unrecorded.clear();
        state.unwithdrawn.clear();
        return;
    }
    report.notes.push_back(why + "; tried again with the next set");
    // At most a day's worth of every currency waits: the newest rows.
    for (std::vector<HistoryRow>* waiting : {&rows, &withdrawn})
        if (waiting->size() > MAX_CURRENCIES)
            waiting->erase(waiting->begin(), waiting->end() - std::ptrdiff_t(MAX_CURRENCIES));
    state.unrecorded = std::move(rows);
    state.unwithdrawn = std::move(withdrawn);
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
    consensus.keepStanding = state.history != nullptr;
    CheckAgainstProviders(state.consensus, incoming, previous ? &previous->set : nullptr, now, consensus);
    report.notes.insert(report.notes.end(), consensus.notes.begin(), consensus.notes.end());
    report.held = consensus.held;
    if (previous)
        HoldBackJumps(incoming, previous->set, provider, state.held, report.notes, &consensus.corroborated);
    done(STEP_CHECKED);
    // 2. Merge into the served set; a served value the providers now outvote gives way.
    RateSet merged = previous ? MergeRateSets(previous->set, incoming) : incoming;
    ReplaceDisplaced(merged, incoming, consensus.displaced);
    if (!NormaliseRateSet(merged)) {
        report.error = "merged set fails the checks";
        return UPDATE_REJECTED;
    }
    bool changed = !previous || !SameRateSets(previous->set, merged);
    done(STEP_MERGED);
    // 3. Record in the history the quotes taken, before the saved set that
    // holds them replaces the old one; the values now held back leave it.
    // Done for an answer that changes no served rate too: it may bring a
    // voice of an earlier day.
    if (state.history)
        RecordAccepted(state.history, RowsToRecord(incoming, consensus.standing, merged),
                       HistoryRowsOfSet(RateSet{consensus.withdrawn}), state, report);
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
