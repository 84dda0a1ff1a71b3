// The import of history files, checked day by day.
#include "service/history/history_import.h"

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
    if (days.empty()) {
        result.error = "no days";
        return 0;
    }
    // The latest value of each currency before the first day: what its first
    // jumps are judged against.
    RateSet before;
    if (!HistoryBefore(history, DayOfQuoteDate(days.front().quotes.front().date), before, result.error))
        return 0;
    HeldQuotes held;
    std::vector<HistoryRow> rows;
    std::vector<std::string> notes;
    std::size_t dropped = 0;
    for (RateSet& day : days) {
        for (CurrencyQuote& q : day.quotes)
            q.provider = provider;
        if (!CheckIncomingSet(day, rules, notes, result.error)) {
            result.days = 0;
            return 0;
        }
        HoldBackJumps(day, before, provider, held, notes);
        Note(result, notes, dropped);
        std::vector<HistoryRow> dayRows = HistoryRowsOfSet(day);
        rows.insert(rows.end(), dayRows.begin(), dayRows.end());
        before = MergeRateSets(before, day);
        result.days += !day.quotes.empty();
    }
    if (dropped > 0)
        result.notes.push_back("and " + std::to_string(dropped) + " more notes");
    if (!RecordHistory(history, std::move(rows), result.error)) {
        result.days = 0;
        return 0;
    }
    return 1;
}

}  // namespace kelvix::service
