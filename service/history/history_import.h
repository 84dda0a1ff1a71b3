// Filling the rate history from the past: the days of a provider's history
// file pass the checks of every incoming set, each day's jumps judged against
// the day before it, and are written in one transaction.
#pragma once

#include <string>
#include <vector>

#include "service/history/history_store.h"
#include "service/rates/rate_checks.h"

namespace kelvix::service {

struct HistoryImport {
    long days = 0;                   // days written
    std::vector<std::string> notes;  // skipped codes, held back jumps (a bounded number)
    std::string error;               // why nothing was written
};

// Imports days (oldest first, each a normalised dollar-based set) quoted by
// provider. Each day passes CheckIncomingSet under rules (a day dated after
// tomorrow refuses the whole import; unknown codes are skipped) and the
// tenfold-jump rule against the latest value before it: the day before in
// the file, or for the first day the store's latest. A held-back level is
// taken when the next day confirms it. Nonzero when the days were written.
int ImportHistoryDays(HistoryStore& history, std::vector<RateSet> days, const std::string& provider,
                      const SetRules& rules, HistoryImport& result);

}  // namespace kelvix::service
