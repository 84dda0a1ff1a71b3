// The import of history files, checked day by day.
#include "service/history/history_import.h"

#include <algorithm>
#include <set>

namespace kelvix::service {
namespace {

// Notes kept of one import: a whole history could hold thousands.
constexpr std::size_t MAX_IMPORT_NOTES = 20;

void Note(HistoryImport& result, std::vector<std::string>& notes, std::size_t& dropped)
{
    for (std::string& note : notes) {
        if (result.notes.size() < MAX_IMPORT_NOTES)
            result.notes.push_back(std::move(note));
        else
            ++dropped;
    }
    notes.clear();
}

}  // namespace

int ImportHistoryDays(HistoryStore& history, std::vector<RateSet> days, const std::string& provider,
                      const SetRules& rules, HistoryImport& result)
{
    result = HistoryImport{};
    // A day the history cannot hold refuses the file, as any flawed day does:
    // nothing of it is dropped unsaid.
    std::int32_t first = -1;
    for (const RateSet& day : days) {
        for (const CurrencyQuote& q : day.quotes) {
            std::int32_t number = DayOfQuoteDate(q.date);
            if (number < 0) {
                result.error = "the day " + q.date + " is before 1/1/1970, the first day the history keeps";
                return 0;
            }
            first = first < 0 ? number : std::min(first, number);
        }
    }
    if (first < 0) {
        result.error = "no days";
        return 0;
    }
    // The latest value of each currency before the first day: what its first
    // jumps are judged against.
    RateSet before;
    if (!HistoryBefore(history, first, before, result.error))
        return 0;
    HeldQuotes held;
    std::vector<HistoryRow> rows;
    std::vector<std::string> notes;
    std::size_t dropped = 0;
    for (RateSet& day : days) {
        for (CurrencyQuote& q : day.quotes)
            q.provider = provider;
        if (!CheckIncomingSet(day, rules, notes, result.error))
            return 0;
        HoldBackJumps(day, before, provider, held, notes);
        Note(result, notes, dropped);
        std::vector<HistoryRow> dayRows = HistoryRowsOfSet(day);
        rows.insert(rows.end(), dayRows.begin(), dayRows.end());
        before = MergeRateSets(before, day);
    }
    if (dropped > 0)
        result.notes.push_back("and " + std::to_string(dropped) + " more notes");
    // The days written: those on which at least one quote is left.
    std::set<std::int32_t> written;
    for (const HistoryRow& row : rows)
        written.insert(row.day);
    if (!RecordHistory(history, std::move(rows), result.error))
        return 0;
    result.days = long(written.size());
    return 1;
}

}  // namespace kelvix::service
