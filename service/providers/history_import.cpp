// The import of history files, checked day by day, and the history's start.
#include "service/providers/history_import.h"

#include <ctime>

#include "service/providers/ecb_feed.h"
#include "service/rates/data_folder.h"

namespace kelvix::service {
namespace {

// Notes kept of one import: a whole history could hold thousands.
constexpr std::size_t MAX_IMPORT_NOTES = 20;

// Moves each pending note into result until it holds MAX_IMPORT_NOTES, and counts the rest in
// dropped. It then clears notes so the next day's checks start from an empty list. For example,
// with 19 notes kept and 3 pending, one more is kept and dropped grows by 2.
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
    // Reset first, so a reused HistoryImport carries no days, notes or error from an earlier call.
    result = HistoryImport{};
    if (days.empty()) {
        result.error = "no days";
        return 0;
    }
    // The latest value of each currency before the first day: what its first
    // jumps are judged against.
    RateSet before;
    // The baseline is the store's latest values dated before the first day, taken from that day's
    // first quote date.
    if (!HistoryBefore(history, DayOfQuoteDate(days.front().quotes.front().date), before, result.error))
        return 0;
    HeldQuotes held;
    std::vector<HistoryRow> rows;
    std::vector<std::string> notes;
    std::size_t dropped = 0;
    for (RateSet& day : days) {
        // The provider is stamped on each quote before the checks, so held-back notes and the rows
        // written name it.
        for (CurrencyQuote& q : day.quotes)
            q.provider = provider;
        // One refused day ends the whole import before anything is written, so the days already
        // counted are reset to 0.
        if (!CheckIncomingSet(day, rules, notes, result.error)) {
            result.days = 0;
            return 0;
        }
        // held lives across the loop: a level held back on one day can be confirmed by the next.
        HoldBackJumps(day, before, provider, held, notes);
        Note(result, notes, dropped);
        std::vector<HistoryRow> dayRows = HistoryRowsOfSet(day);
        rows.insert(rows.end(), dayRows.begin(), dayRows.end());
        // The next day is judged against this day's values, plus the older values of currencies
        // this day did not quote.
        before = MergeRateSets(before, day);
        // Counts only the days still holding quotes after skipped codes and held-back values are
        // removed.
        result.days += !day.quotes.empty();
    }
    // The notes dropped over all days are reported as one extra line, beyond the limit.
    if (dropped > 0)
        result.notes.push_back("and " + std::to_string(dropped) + " more notes");
    // Every day's rows go to one RecordHistory call; if it fails, days is reset to 0 because
    // nothing was written.
    if (!RecordHistory(history, std::move(rows), result.error)) {
        result.days = 0;
        return 0;
    }
    return 1;
}

int StartHistory(RateStore& store, const std::string& dataDir, const std::string& importFile, const HistoryLog& say)
{
    auto history = std::make_shared<HistoryStore>();
    std::vector<std::string> notes;
    // Opening is tried only with a data directory. Its warnings are logged whether or not it
    // opened.
    int opened = !dataDir.empty() && OpenHistoryStore(*history, dataDir, notes);
    for (const std::string& note : notes)
        say(LEVEL_WARN, note);
    if (opened)
        say(LEVEL_INFO, "history: " + std::to_string(CurrentHistory(*history)->series.size()) + " currencies in " +
                            history->path);
    // Without an import file, the history is attached only when it opened, and -1 tells the caller
    // to serve.
    if (importFile.empty()) {
        if (opened)
            store.history = std::move(history);
        return -1;
    }
    // The history is never attached on the import path: the program exits with the returned code.
    if (!opened) {
        say(LEVEL_ERROR, "cannot import " + importFile + ": no usable history in the data directory");
        return 1;
    }
    std::string text, error;
    std::vector<RateSet> days;
    if (!ReadRegularFile(importFile, MAX_HISTORY_DOCUMENT_BYTES, true, text, error) ||
        !ParseEcbHistory(text, days, error)) {
        // When reading or parsing left no error text, the message says "no such file".
        say(LEVEL_ERROR, "cannot import " + importFile + ": " + (error.empty() ? "no such file" : error) + "; nothing written");
        return 2;
    }
    HistoryImport result;
    SetRules rules{std::time(nullptr), nullptr, nullptr};
    // History files are imported as quotes of the provider named "ecb".
    int ok = ImportHistoryDays(*history, std::move(days), "ecb", rules, result);
    for (const std::string& note : result.notes)
        say(LEVEL_INFO, "import: " + note);
    if (!ok) {
        say(LEVEL_ERROR, "cannot import " + importFile + ": " + result.error + "; nothing written");
        return 2;
    }
    say(LEVEL_INFO, "imported " + std::to_string(result.days) + " days from " + importFile + " into " + history->path);
    return 0;
}

}  // namespace kelvix::service
