// Filling the rate history from the past: the days of a provider's history
// file pass the checks of every incoming set, each day's jumps judged against
// the day before it, and are written a day at a time, in one transaction or
// in parts that let the store's other writers in between.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "service/history/history_days.h"
#include "service/history/history_store.h"
#include "service/rates/rate_checks.h"

namespace kelvix::service {

struct HistoryImport {
    long days = 0;                   // days written
    std::vector<std::string> notes;  // skipped codes, held back jumps (a bounded number)
    std::string error;               // why it ended before all was written
    bool stopped = false;            // a stop asked for ended it
};

// How an import writes: every day in one transaction (nothing is kept
// unless all is written), or a transaction of each daysPerWrite days, so
// that a provider's write never waits long behind it. stop, when set, ends
// it at the next day: the open transaction is rolled back, so only whole
// days, of whole parts, are ever kept.
struct ImportControl {
    std::size_t daysPerWrite = 0;  // 0: one transaction
    const std::atomic<bool>* stop = nullptr;
};

// Imports days (sorted oldest first, as SortHistoryDays leaves them) quoted
// by provider. The file is refused before anything is written when a day
// is dated after tomorrow. A code that is neither known, nor the
// operator's, nor served (under rules) is skipped, named in one note. Each
// day's tenfold jumps are judged against the latest value before it: the
// day before in the file, or for the first day the store's latest; a
// held-back level is taken when the next day confirms it. Nonzero when
// every day was written.
int ImportHistoryDays(HistoryStore& history, const HistoryDays& days, const std::string& provider,
                      const SetRules& rules, HistoryImport& result, const ImportControl& control = {});
// The same for days held as sets (each a normalised dollar-based set of one
// date), in one transaction.
int ImportHistoryDays(HistoryStore& history, std::vector<RateSet> days, const std::string& provider,
                      const SetRules& rules, HistoryImport& result);

}  // namespace kelvix::service
