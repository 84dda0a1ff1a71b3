// The import of history files, checked day by day and written a day at a time.
#include "service/history/history_import.h"

#include <algorithm>

#include "service/rates/iso_names.h"
#include "service/rates/quote_dates.h"

namespace kelvix::service {
namespace {

// Notes kept of one import: a whole history could hold thousands.
constexpr std::size_t MAX_IMPORT_NOTES = 20;
// UnknownCodes names at most this many codes. When there are more, it ends the note with "...".
constexpr std::size_t MAX_CODES_NAMED = 20;

// This moves the day's notes into the result until it holds MAX_IMPORT_NOTES, counting the rest in
// dropped. It then empties notes so the next day starts fresh.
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

// The codes of the file the service does not know, marked by number, and one
// note that counts and names them.
std::vector<bool> UnknownCodes(const HistoryDays& days, const SetRules& rules, HistoryImport& result)
{
    std::vector<bool> skip(days.codes.size());
    std::vector<std::string> unknown;
    for (std::size_t i = 0; i < days.codes.size(); ++i) {
        const std::string& code = days.codes[i];
        // A code is kept when IsKnownCurrencyCode accepts it, when the operator's codes hold it,
        // or when a served quote carries it.
        bool known = IsKnownCurrencyCode(code) || (rules.operatorCodes && rules.operatorCodes->count(code)) ||
            (rules.served && FindQuote(*rules.served, code));
        if (!known) {
            skip[i] = true;
            unknown.push_back(code);
        }
    }
    if (unknown.empty())
        return skip;
    std::sort(unknown.begin(), unknown.end());
    std::string named;
    for (std::size_t i = 0; i < unknown.size() && i < MAX_CODES_NAMED; ++i)
        named += " " + unknown[i];
    // This note is pushed straight into result.notes, outside the cap that Note applies. With 25
    // unknown codes, it names the first 20 in sorted order and ends with "...".
    result.notes.push_back("skipped " + std::to_string(unknown.size()) + " unknown code" +
                           (unknown.size() > 1 ? "s:" : ":") + named + (unknown.size() > MAX_CODES_NAMED ? " ..." : ""));
    return skip;
}

// A day after tomorrow (UTC) refuses the file, as it refuses a live set.
bool DatedAfterTomorrow(const HistoryDays& days, const SetRules& rules, HistoryImport& result)
{
    std::string iso;
    // Only the last day is checked, because the days come sorted oldest first.
    AppendIsoDay(days.days.back().day, iso);
    std::string date = QuoteDateFromIso(iso);
    long latest = DateKeyFromUnix(rules.now + 86400LL * MAX_DAYS_AHEAD);
    // A date key of 0 from the conversion also refuses the file.
    if (latest != 0 && QuoteDateKey(date) <= latest)
        return false;
    result.error = "a quote is dated " + date + ", later than tomorrow";
    return true;
}

}  // namespace

int ImportHistoryDays(HistoryStore& history, const HistoryDays& days, const std::string& provider,
                      const SetRules& rules, HistoryImport& result, const ImportControl& control)
{
    result = HistoryImport{};
    if (days.days.empty()) {
        result.error = "no days";
        return 0;
    }
    // This runs before the write begins, so a refused file writes nothing.
    if (DatedAfterTomorrow(days, rules, result))
        return 0;
    std::vector<bool> skip = UnknownCodes(days, rules, result);
    // The latest value of each currency before the first day: what its first
    // jumps are judged against.
    RateSet before;
    // This is read before BeginHistoryWrite because both take the store's writing lock, and the
    // write then holds that lock until it commits or is abandoned.
    if (!HistoryBefore(history, days.days.front().day, before, result.error))
        return 0;
    HeldQuotes held;
    std::vector<std::string> notes;
    std::size_t dropped = 0;
    long written = 0, committed = 0;
    HistoryWrite write;
    if (!BeginHistoryWrite(history, write, result.error))
        return 0;
    for (std::size_t i = 0; i < days.days.size(); ++i) {
        // The stop flag is checked once per day. The open part is rolled back, and days reports
        // only the days of parts already committed.
        if (control.stop && control.stop->load()) {
            AbandonHistoryWrite(write);
            result.stopped = true;
            result.days = committed;
            result.error = "stopped after " + std::to_string(committed) + " of " + std::to_string(days.days.size()) +
                " days";
            return 0;
        }
        RateSet day = HistoryDaySet(days, i, skip);
        for (CurrencyQuote& q : day.quotes)
            q.provider = provider;
        // A failed check ends the whole import, not just the day, and rolls back the open part.
        if (!CheckIncomingSet(day, rules, notes, result.error)) {
            AbandonHistoryWrite(write);
            result.days = committed;
            return 0;
        }
        // held carries across days, so a level held back on one day can be taken when the next day
        // confirms it.
        HoldBackJumps(day, before, provider, held, notes);
        Note(result, notes, dropped);
        if (!WriteHistoryRows(write, HistoryRowsOfSet(day), result.error)) {
            AbandonHistoryWrite(write);
            result.days = committed;
            return 0;
        }
        // A day whose quotes were all skipped is still passed to the write but is not counted.
        written += !day.quotes.empty();
        // The day is merged into before, so the next day's jumps are judged against it.
        before = MergeRateSets(before, day);
        // With daysPerWrite 100 and 250 days, parts end after days 100 and 200, and the last 50
        // days commit after the loop. The i + 1 < size test stops the final day from opening an
        // empty part.
        bool partEnds = control.daysPerWrite > 0 && (i + 1) % control.daysPerWrite == 0 && i + 1 < days.days.size();
        if (partEnds) {
            if (!CommitHistoryWrite(write, result.error) || !BeginHistoryWrite(history, write, result.error)) {
                result.days = committed;
                return 0;
            }
            committed = written;
        }
    }
    if (!CommitHistoryWrite(write, result.error)) {
        result.days = committed;
        return 0;
    }
    // Notes past the cap are summed up in one line, and only when the import succeeds.
    if (dropped > 0)
        result.notes.push_back("and " + std::to_string(dropped) + " more notes");
    result.days = written;
    return 1;
}

int ImportHistoryDays(HistoryStore& history, std::vector<RateSet> days, const std::string& provider,
                      const SetRules& rules, HistoryImport& result)
{
    result = HistoryImport{};
    HistoryDays compact;
    // Each set becomes one compact day keyed by its first quote's date. Empty sets are skipped,
    // and if every set is empty, SortHistoryDays reports no days.
    for (const RateSet& day : days) {
        if (day.quotes.empty())
            continue;
        std::int32_t number = DayOfQuoteDate(day.quotes.front().date);
        // The date is checked here so that the error can show it as the set gave it, and
        // AddHistoryDay then never meets a negative day.
        if (number < 0) {
            result.error = "the day " + day.quotes.front().date + " is before 1/1/1970, the first day the history keeps";
            return 0;
        }
        std::vector<std::pair<std::string, double>> rates;
        for (const CurrencyQuote& q : day.quotes)
            rates.emplace_back(q.code, q.rate);
        AddHistoryDay(compact, number, rates, result.error);
    }
    if (!SortHistoryDays(compact, result.error))
        return 0;
    // This uses the default control, so every day is written in one transaction.
    return ImportHistoryDays(history, compact, provider, rules, result);
}

}  // namespace kelvix::service
