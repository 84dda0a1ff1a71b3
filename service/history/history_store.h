// The rate history's store: one row per currency and UTC day (its dollar
// rate, the quote's own time and provider) kept in SQLite in the data folder,
// written in one transaction per accepted set, and the last MAX_HISTORY_DAYS
// days of it held in memory as a snapshot that the server reads without the disk.
#pragma once

#include <cstdint>
#include <ctime>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "service/history/history_snapshot.h"
#include "service/rates/rate_set.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kelvix::service {

inline constexpr char HISTORY_FILE_NAME[] = "rate-history.sqlite";
// How long a write waits for a lock held by another connection (an
// operator's backup, say) before it gives up.
constexpr int HISTORY_BUSY_MS = 5000;

struct HistoryStore {
    std::mutex writing;  // one writer at a time: providers' threads, the import
    sqlite3* db = nullptr;
    std::string path;
    int busyMs = HISTORY_BUSY_MS;
    mutable std::mutex swapping;  // guards only the pointer swap and copy
    std::shared_ptr<const HistorySnapshot> current;
    // For the operators: set when opened, then counted by the writes.
    bool readOnly = false;                    // opened, but its file cannot be written
    long skippedRows = 0;                     // unusable rows found in the store when it was loaded
    std::atomic<long long> writeFailures{0};  // writes that failed
    std::atomic<long long> failingSince{0};   // the first of the failed writes in a row; 0 after one that worked
    HistoryStore() = default;
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;
    ~HistoryStore();
};

// Opens the store of dataDir (a folder that may be reached through links),
// creating it when absent, and loads its last MAX_HISTORY_DAYS days. A store
// that is damaged (it, or its -wal or -shm, not a regular file; not a
// database, failing its quick check, another schema) is set aside under a
// new name, never deleted, and a new empty one started. Every row is read as
// untrusted: one that is not a currency code, a day from 1970-01-01 to the
// day after now's, and a rate from MIN_RATE to MAX_RATE is skipped and counted
// (skippedRows, one note), and never decides which day is newest. Nonzero when
// the store can be used; 0 when it cannot be opened now (a lock held
// elsewhere, no permission, a full disk): the service then runs without
// history. notes get one line for each thing that went wrong on the way.
int OpenHistoryStore(HistoryStore& store, const std::string& dataDir, std::vector<std::string>& notes,
                     std::time_t now = std::time(nullptr));

// Writes the rows in one transaction, then serves the new history. A day
// keeps its latest quote (quoted_at), and of one moment the quote of the
// provider first in PROVIDER_ORDER: a row replaces the one of its code and
// day only when it is that quote, so the history never depends on the order
// rows came in. Nonzero on success; else error says why and nothing was
// written.
int RecordHistory(HistoryStore& store, std::vector<HistoryRow> rows, std::string& error,
                  std::time_t now = std::time(nullptr));

// RecordHistory, after removing in the same transaction the row of each
// withdrawn quote that still holds it (the same code, day, provider and
// quoted_at): a value the providers now outvote leaves the history.
int ReviseHistory(HistoryStore& store, const std::vector<HistoryRow>& withdrawn, const std::vector<HistoryRow>& rows,
                  std::string& error, std::time_t now = std::time(nullptr));

// RecordHistory for the rows that fill a day the store lacks or hold a
// later quote than it. written counts the rows written. Nonzero on
// success; else error says why and nothing was written.
int RecordMissingHistory(HistoryStore& store, const std::vector<HistoryRow>& rows, long& written, std::string& error,
                         std::time_t now = std::time(nullptr));

// A write of many rows in parts, for an import: each part in a transaction
// of its own (the store's writing lock held only meanwhile), the history
// served anew when it commits, its rows never all held at once.
struct HistoryWrite {
    HistoryStore* store = nullptr;
    std::unique_lock<std::mutex> lock;        // held while a transaction is open
    std::shared_ptr<HistorySnapshot> next;    // the served history with the rows written so far
    std::vector<HistoryRow> written;          // rows written and not yet added to next
    sqlite3_stmt* insert = nullptr;           // the open transaction's statement
    long rows = 0;                            // rows written in all
    bool changed = false;                     // the open transaction wrote a row
};
// Opens a transaction. Nonzero on success; else error says why.
int BeginHistoryWrite(HistoryStore& store, HistoryWrite& write, std::string& error);
// Writes rows in the open transaction as RecordHistory would.
int WriteHistoryRows(HistoryWrite& write, const std::vector<HistoryRow>& rows, std::string& error);
// Commits the open transaction and serves what it wrote.
int CommitHistoryWrite(HistoryWrite& write, std::string& error, std::time_t now = std::time(nullptr));
// Rolls the open transaction back, if one is open: nothing of it is kept.
void AbandonHistoryWrite(HistoryWrite& write);

std::shared_ptr<const HistorySnapshot> CurrentHistory(const HistoryStore& store);

// How many distinct days the store holds; -1 on a read error.
long HistoryDayCount(HistoryStore& store);
// Each currency's latest quote dated before day, as a set sorted by code
// (names are the codes; the dollar only when the store has it).
int HistoryBefore(HistoryStore& store, std::int32_t day, RateSet& set, std::string& error);

}  // namespace kelvix::service
