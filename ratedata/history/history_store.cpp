// The kept rate histories: their file read strictly (every byte accounted
// for, every series through the answer's reader), composed anew for each
// series fetched, and replaced whole.
#include "ratedata/history/history_store.h"

#include <cstring>

#include "ratedata/history/history_date.h"

namespace {

constexpr uint32_t CODE_LENGTH = 3;
constexpr uint32_t PAIR_LENGTH = 2 * CODE_LENGTH;
constexpr uint32_t SIZE_DIGITS = 6;

// A plain number of at most `digits` digits (no sign, no leading zero) that
// ends at `end`; the cursor moves past it.
bool ReadNumber(const char*& at, const char* end, uint32_t digits, uint32_t* number)
{
    const char* start = at;
    uint32_t value = 0;
    // Stops at a non-digit, at end or after digits bytes; "3650 " gives 3650 with at on the space,
    // and a surplus digit left unread makes the next Expect fail.
    while (at < end && static_cast<unsigned char>(*at - '0') <= 9 && static_cast<uint32_t>(at - start) < digits)
        value = value * 10 + static_cast<uint32_t>(*at++ - '0');
    // No digit, or a leading zero, refuses the number, so "0" reads but "09" does not.
    if (at == start || (*start == '0' && at - start > 1))
        return false;
    *number = value;
    return true;
}

bool Expect(const char*& at, const char* end, char wanted)
{
    if (at == end || *at != wanted)
        return false;
    ++at;
    return true;
}

CurrencyCode CodeAt(const char* text)
{
    // Reads three bytes; ReadPairLine checks that they lie before end.
    const char code[4] = {text[0], text[1], text[2], '\0'};
    return CurrencyCodeFromText(code);
}

// A pair's line: "EURJPY 3650 2025-06-25 81234\n".
bool ReadPairLine(const char*& at, const char* end, KeptSeries* series)
{
    // At least the six code bytes, a space, a one-digit day count, a space and a date, so CodeAt
    // reads within the bytes.
    if (static_cast<uint32_t>(end - at) < PAIR_LENGTH + 1 + 1 + 1 + HISTORY_DATE_LENGTH)
        return false;
    series->pair = HistoryPair{CodeAt(at), CodeAt(at + CODE_LENGTH)};
    at += PAIR_LENGTH;
    if (!IsHistoryPair(series->pair) || !Expect(at, end, ' ') ||
        !ReadNumber(at, end, HISTORY_DAYS_DIGITS, &series->days) || !Expect(at, end, ' ') ||
        static_cast<uint32_t>(end - at) < HISTORY_DATE_LENGTH || !ReadDateText(at, &series->savedDay))
        return false;
    at += HISTORY_DATE_LENGTH;
    // days is range-checked only after the whole line is read; any failure refuses the whole
    // store.
    return Expect(at, end, ' ') && ReadNumber(at, end, SIZE_DIGITS, &series->size) && Expect(at, end, '\n') &&
        series->days >= 1 && series->days <= HISTORY_MAX_DAYS;
}

// A series' lines: the answer's reader takes them, each ends with LF, and
// they fit the days they claim.
bool IsKeptSeries(const KeptSeries& series, HistoryPoint* points)
{
    uint32_t count = 0;
    // The reader gets room for series.days points, so more lines than days fail; the span must
    // stay below days, e.g. days 90 and first day 100 allow a last day up to 189.
    return series.size > 0 && series.size <= HISTORY_BODY_MAX && series.body[series.size - 1] == '\n' &&
        ParseHistorySeries(series.body, series.size, points, series.days, &count) && count > 0 &&
        points[count - 1].day - points[0].day < static_cast<int32_t>(series.days);
}

// Appends bytes to the composed store, within its capacity.
struct Output {
    char* out;
    uint32_t capacity;
    uint32_t length = 0;
    bool fits = true;

    void Put(const char* bytes, uint32_t size)
    {
        // An empty put returns first, so an empty Run's null start never reaches memcpy.
        if (size == 0)
            return;
        // Once a Put fails, fits stays false and later bytes are dropped, so the caller tests fits
        // once at the end; capacity - length cannot wrap, as length never passes capacity.
        if (!fits || size > capacity - length) {
            fits = false;
            return;
        }
        std::memcpy(out + length, bytes, size);
        length += size;
    }

    void PutNumber(uint32_t number)
    {
        char digits[10];
        uint32_t count = 0;
        do {
            digits[count++] = static_cast<char>('0' + number % 10);
            number /= 10;
        } while (number > 0);
        while (count > 0)
            Put(&digits[--count], 1);
    }

    void PutPairLine(const HistoryPair& pair, uint32_t days, int32_t savedDay, uint32_t size)
    {
        char codes[PAIR_LENGTH + 2];
        CurrencyCodeToText(pair.domestic, codes);
        CurrencyCodeToText(pair.foreign, codes + CODE_LENGTH);
        char saved[DATE_TEXT_CAPACITY];
        ComposeDateText(savedDay, saved);
        Put(codes, PAIR_LENGTH);
        Put(" ", 1);
        PutNumber(days);
        Put(" ", 1);
        Put(saved, HISTORY_DATE_LENGTH);
        Put(" ", 1);
        PutNumber(size);
        Put("\n", 1);
    }
};

// The part of a kept series' lines (from `from` on, the lines of the days
// first to last), as one run of bytes: a series' lines rise by day.
struct Run {
    const char* start = nullptr;
    uint32_t size = 0;
};

Run LinesBetween(const KeptSeries& series, int32_t first, int32_t last)
{
    Run run;
    const char* at = series.body;
    const char* const end = series.body + series.size;
    while (at < end) {
        const char* next = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
        next = next ? next + 1 : end;
        int32_t day = 0;
        // The lines passed IsKeptSeries when the store was read, so each holds a date; since days
        // rise, the matching lines lie together and one run spans them.
        if (ReadDateText(at, &day) && day >= first && day <= last) {
            if (!run.start)
                run.start = at;
            // The run grows to the end of each later matching line, its LF included.
            run.size = static_cast<uint32_t>(next - run.start);
        }
        at = next;
    }
    return run;
}

}  // namespace

uint32_t ReadHistoryStore(const char* bytes, uint32_t size, HistoryStoreIndex* index, HistoryPoint* points)
{
    // Emptied first, so any refusal leaves no entries.
    index->count = 0;
    constexpr uint32_t HEADING = sizeof HISTORY_STORE_HEADING - 1;
    if (size > HISTORY_STORE_LIMIT || size < HEADING || std::memcmp(bytes, HISTORY_STORE_HEADING, HEADING) != 0)
        return 0;
    const char* at = bytes + HEADING;
    const char* const end = bytes + size;
    uint32_t count = 0;
    while (at < end) {
        if (count == HISTORY_STORE_PAIRS)
            return 0;
        KeptSeries& series = index->entries[count];
        // The claimed size must fit in the bytes left before body points into them.
        if (!ReadPairLine(at, end, &series) || series.size > static_cast<uint32_t>(end - at))
            return 0;
        series.body = at;
        at += series.size;
        if (!IsKeptSeries(series, points))
            return 0;
        // A pair kept twice refuses the store, so each pair has one entry.
        for (uint32_t i = 0; i < count; ++i)
            if (index->entries[i].pair == series.pair)
                return 0;
        ++count;
    }
    index->count = count;
    return 1;
}

uint32_t ComposeHistoryStore(const HistoryStoreIndex& kept, const KeptSeries& fresh, char* out, uint32_t capacity,
                             HistoryPoint* points)
{
    uint32_t count = 0;
    CivilDate saved;
    // All of fresh is checked before out is touched; CivilDateOfDay only tests that savedDay has a
    // date text.
    if (!IsHistoryPair(fresh.pair) || fresh.days < 1 || fresh.days > HISTORY_MAX_DAYS ||
        fresh.size > HISTORY_BODY_MAX || !CivilDateOfDay(fresh.savedDay, &saved) ||
        !ParseHistorySeries(fresh.body, fresh.size, points, fresh.days, &count) || count == 0)
        return 0;
    const int32_t first = points[0].day;
    const int32_t last = points[count - 1].day;
    // With days 90: first 19911 and last 20000 pass (span 89), last 20001 fails (span 90).
    if (last - first >= static_cast<int32_t>(fresh.days))
        return 0;  // more days than it was asked for: not a series of that range

    // The pair's older days, as far back as the longer range reaches.
    uint32_t days = fresh.days;
    Run older;
    for (uint32_t i = 0; i < kept.count; ++i) {
        const KeptSeries& series = kept.entries[i];
        if (!(series.pair == fresh.pair))
            continue;
        days = series.days > days ? series.days : days;
        // Only older days that fresh does not cover: fresh 19911 to 20000 of 90 days and a kept
        // range of 365 give days 365 and the window 19636 to 19910.
        older = LinesBetween(series, last - static_cast<int32_t>(days) + 1, first - 1);
    }
    // A missing final LF is added, so each kept line ends with one, as IsKeptSeries requires when
    // the store is read back.
    const bool ended = fresh.body[fresh.size - 1] == '\n';
    // The size is known before writing, because the pair line states it ahead of the lines.
    const uint32_t size = older.size + fresh.size + (ended ? 0 : 1);
    if (size > HISTORY_BODY_MAX)
        return 0;

    Output output{out, capacity};
    output.Put(HISTORY_STORE_HEADING, sizeof HISTORY_STORE_HEADING - 1);
    // fresh goes first, as the most recently charted.
    output.PutPairLine(fresh.pair, days, fresh.savedDay, size);
    output.Put(older.start, older.size);
    output.Put(fresh.body, fresh.size);
    if (!ended)
        output.Put("\n", 1);
    uint32_t pairs = 1;
    // pairs counts fresh, so when the store already holds twenty other pairs, the last kept series
    // is dropped.
    for (uint32_t i = 0; i < kept.count && pairs < HISTORY_STORE_PAIRS; ++i) {
        const KeptSeries& series = kept.entries[i];
        if (series.pair == fresh.pair)
            continue;
        output.PutPairLine(series.pair, series.days, series.savedDay, series.size);
        output.Put(series.body, series.size);
        ++pairs;
    }
    return output.fits ? output.length : 0;
}

uint32_t KeepHistorySeries(const HistoryStoreFiles& files, HistoryStoreWork& work, const KeptSeries& fresh)
{
    HistoryStoreIndex kept;
    uint32_t size = 0;
    // current has a byte beyond HISTORY_STORE_LIMIT, so a larger file shows as a size
    // ReadHistoryStore refuses; a missing or refused store leaves kept empty, and the new store
    // holds fresh alone.
    if (!files.read(files.context, HISTORY_STORE_FILE_NAME, work.current, sizeof work.current, &size) ||
        !ReadHistoryStore(work.current, size, &kept, work.points))
        kept.count = 0;
    const uint32_t composed = ComposeHistoryStore(kept, fresh, work.next, sizeof work.next, work.points);
    if (!composed)
        return 0;
    // The old store is replaced only by a whole new file; on failure the new name is removed so no
    // partial file stays.
    if (!files.write(files.context, NEW_HISTORY_STORE_FILE_NAME, work.next, composed) ||
        !files.move(files.context, NEW_HISTORY_STORE_FILE_NAME, HISTORY_STORE_FILE_NAME)) {
        files.remove(files.context, NEW_HISTORY_STORE_FILE_NAME);
        return 0;
    }
    return 1;
}

uint32_t FindKeptSeries(const HistoryStoreFiles& files, HistoryStoreWork& work, const HistoryPair& pair,
                        KeptSeries* found)
{
    HistoryStoreIndex kept;
    uint32_t size = 0;
    // found's body points into work.current, so it holds only until work is used again.
    if (!files.read(files.context, HISTORY_STORE_FILE_NAME, work.current, sizeof work.current, &size) ||
        !ReadHistoryStore(work.current, size, &kept, work.points))
        return 0;
    for (uint32_t i = 0; i < kept.count; ++i) {
        if (kept.entries[i].pair == pair) {
            *found = kept.entries[i];
            return 1;
        }
    }
    return 0;
}
