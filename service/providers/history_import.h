// Filling the rate history from the past: the days of a provider's history
// file pass the checks of every incoming set, each day's jumps judged against
// the day before it, and are written in one transaction. Also the operator's
// --import-history and the opening of the store at start.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "service/rates/rate_checks.h"
#include "service/rates/rate_history.h"
#include "service/rates/rate_store.h"
#include "service/service_log.h"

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

// Opens the data folder's history and attaches it to store (without one,
// the service runs without history). With importFile, imports that history
// file (the reference rates' 90-day or whole history) instead and returns
// the program's exit code: 0 when imported, 1 when the store cannot be
// used, 2 when the file cannot be read or is refused. Otherwise -1: serve.
// Where StartHistory's lines go: the service's log, at their level.
using HistoryLog = std::function<void(LogLevel, const std::string&)>;
int StartHistory(RateStore& store, const std::string& dataDir, const std::string& importFile, const HistoryLog& say);

}  // namespace kelvix::service
