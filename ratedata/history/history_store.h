// The rate histories kept for use without the rate service: the last series
// fetched for each of the most recently charted pairs, in one file of the
// data folder, read as strictly as an answer and replaced whole. Portable:
// the file operations come from the caller (the Win32 edge, or a simulated
// folder in tests).
//
// The file: the line "Kelvix rate history 1", then for each pair, most
// recently charted first, a line "EURJPY 3650 2025-06-25 81234" (the pair,
// the days it covers counted back from its newest day, the day it was
// saved, the size of its lines) and that many bytes of "YYYY-MM-DD,rate"
// lines, as the service sends them, each ended by LF.
#ifndef KELVIX_HISTORY_STORE_H
#define KELVIX_HISTORY_STORE_H

#include <cstdint>

#include "ratedata/history/history_request.h"
#include "ratedata/history/history_series.h"

constexpr char HISTORY_STORE_FILE_NAME[] = "history.dat";
// A new store is written under this name, then renamed over the old one.
constexpr char NEW_HISTORY_STORE_FILE_NAME[] = "history.new";
constexpr char HISTORY_STORE_HEADING[] = "Kelvix rate history 1\n";
constexpr uint32_t HISTORY_STORE_PAIRS = 20;
// A pair's line: "EURJPY 3650 2025-06-25 135050" and its LF.
constexpr uint32_t HISTORY_STORE_LINE_MAX = 6 + 1 + HISTORY_DAYS_DIGITS + 1 + 10 + 1 + 6 + 1;
// The largest store: every pair with the longest series.
constexpr uint32_t HISTORY_STORE_LIMIT =
    sizeof HISTORY_STORE_HEADING - 1 + HISTORY_STORE_PAIRS * (HISTORY_STORE_LINE_MAX + HISTORY_BODY_MAX);

// One pair's kept series.
struct KeptSeries {
    HistoryPair pair;
    uint32_t days = 0;           // the range it covers, counted back from its newest day
    int32_t savedDay = 0;        // the day it was saved (days since 1970-01-01)
    const char* body = nullptr;  // its lines
    uint32_t size = 0;
};

struct HistoryStoreIndex {
    uint32_t count = 0;
    KeptSeries entries[HISTORY_STORE_PAIRS];  // most recently charted first
};

// Reads a store's bytes. Nonzero with every kept series in index, its body
// pointing into bytes; 0 for anything that is not a whole store as written
// here (then index is empty). points: room for HISTORY_MAX_DAYS, to check
// each series with the answer's reader.
uint32_t ReadHistoryStore(const char* bytes, uint32_t size, HistoryStoreIndex* index, HistoryPoint* points);

// The store after a series was fetched: fresh first, joined with the older
// days the pair's kept series holds within the longer of their two ranges,
// then the other kept series, HISTORY_STORE_PAIRS at most. Writes it into out
// (capacity bytes) and returns its size; 0 when fresh is no series or it
// does not fit. points: room for HISTORY_MAX_DAYS.
uint32_t ComposeHistoryStore(const HistoryStoreIndex& kept, const KeptSeries& fresh, char* out, uint32_t capacity,
                             HistoryPoint* points);

// File operations on names in the data folder; nonzero on success.
struct HistoryStoreFiles {
    void* context;
    // Reads at most capacity bytes of the file; their count in *size.
    uint32_t (*read)(void* context, const char* name, char* buffer, uint32_t capacity, uint32_t* size);
    // Writes the file anew (created, or emptied first) and flushes it to disk.
    uint32_t (*write)(void* context, const char* name, const char* bytes, uint32_t size);
    // Renames from to to, replacing a file named to; durable on return.
    uint32_t (*move)(void* context, const char* from, const char* to);
    void (*remove)(void* context, const char* name);
};

// The room one operation works in (large: the caller provides it).
struct HistoryStoreWork {
    char current[HISTORY_STORE_LIMIT + 1];  // the file; a byte more tells a larger one
    char next[HISTORY_STORE_LIMIT];
    HistoryPoint points[HISTORY_MAX_DAYS];
};

// Keeps fresh: the store is read (one that is missing, damaged or too large
// counts as empty and is replaced), composed anew, written under the new
// name and renamed over the old. Nonzero when kept; on 0 the old store is as
// it was and no new file is left.
uint32_t KeepHistorySeries(const HistoryStoreFiles& files, HistoryStoreWork& work, const KeptSeries& fresh);

// The kept series of pair: nonzero with it in *found (its body in
// work.current); 0 when there is none or the store is missing or damaged.
uint32_t FindKeptSeries(const HistoryStoreFiles& files, HistoryStoreWork& work, const HistoryPair& pair,
                        KeptSeries* found);

#endif
