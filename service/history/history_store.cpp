// The rate history in SQLite: opening (with the checks that set a damaged
// store aside), the one-transaction writes, and the snapshot held in memory.
#include "service/history/history_store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace kelvix::service {
namespace {

// 'KVXH' in the file's header: a database of another program is never taken for ours.
constexpr int APPLICATION_ID = 0x4B565848;
constexpr int SCHEMA_VERSION = 1;

constexpr char SCHEMA[] = "CREATE TABLE rate_history ("
                          " code TEXT NOT NULL,"
                          " day TEXT NOT NULL,"
                          " rate REAL NOT NULL,"
                          " quoted_at INTEGER NOT NULL,"
                          " provider TEXT NOT NULL,"
                          " PRIMARY KEY (code, day)) WITHOUT ROWID;";

// A statement that finalises itself.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
};

std::string Failure(sqlite3* db, const char* what)
{
    return std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
}

// The single integer a pragma answers; -1 when it fails.
long long PragmaValue(sqlite3* db, const char* sql)
{
    Statement s(db, sql);
    if (!s.stmt || sqlite3_step(s.stmt) != SQLITE_ROW)
        return -1;
    return sqlite3_column_int64(s.stmt, 0);
}

// How an open went: usable, damaged (set it aside), or not possible now.
enum OpenOutcome { OPENED, DAMAGED, UNAVAILABLE };

// Damage is what the file holds; a lock, a permission or a full disk is not.
OpenOutcome OutcomeOf(int code)
{
    int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT ? DAMAGED : UNAVAILABLE;
}

// Checks the file's header, contents and schema, and creates the schema in
// an empty database.
OpenOutcome CheckSchema(sqlite3* db, std::string& why)
{
    {
        Statement check(db, "PRAGMA quick_check");
        int step = check.stmt ? sqlite3_step(check.stmt) : sqlite3_errcode(db);
        if (step != SQLITE_ROW) {
            why = Failure(db, "cannot be read");
            return OutcomeOf(sqlite3_errcode(db));
        }
        const char* result = reinterpret_cast<const char*>(sqlite3_column_text(check.stmt, 0));
        if (!result || std::strcmp(result, "ok") != 0) {
            why = std::string("fails its quick check (") + (result ? std::string(result).substr(0, 120) : "") + ")";
            return DAMAGED;
        }
    }
    long long application = PragmaValue(db, "PRAGMA application_id");
    long long version = PragmaValue(db, "PRAGMA user_version");
    long long objects = PragmaValue(db, "SELECT count(*) FROM sqlite_schema");
    if (application < 0 || version < 0 || objects < 0) {
        why = Failure(db, "cannot be read");
        return OutcomeOf(sqlite3_errcode(db));
    }
    if (application == 0 && version == 0 && objects == 0) {
        std::string create = std::string("BEGIN IMMEDIATE; ") + SCHEMA +
            " PRAGMA application_id = " + std::to_string(APPLICATION_ID) +
            "; PRAGMA user_version = " + std::to_string(SCHEMA_VERSION) + "; COMMIT;";
        if (sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            why = Failure(db, "cannot be created");
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return OutcomeOf(sqlite3_extended_errcode(db));
        }
        return OPENED;
    }
    if (application != APPLICATION_ID || version != SCHEMA_VERSION) {
        why = "is not a rate history of this program (application id " + std::to_string(application) + ", version " +
            std::to_string(version) + ")";
        return DAMAGED;
    }
    Statement columns(db, "SELECT code, day, rate, quoted_at, provider FROM rate_history LIMIT 0");
    if (!columns.stmt) {
        why = Failure(db, "has another schema");
        return DAMAGED;
    }
    return OPENED;
}

// Reads the last MAX_HISTORY_DAYS days into a snapshot; rows that are not a
// code, a day and a usable rate are skipped and counted.
OpenOutcome LoadSnapshot(HistoryStore& store, std::vector<std::string>& notes, std::string& why)
{
    long long newest = -1;
    {
        Statement s(store.db, "SELECT max(day) FROM rate_history");
        if (!s.stmt || sqlite3_step(s.stmt) != SQLITE_ROW) {
            why = Failure(store.db, "cannot be read");
            return OutcomeOf(sqlite3_errcode(store.db));
        }
        const char* day = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 0));
        newest = day ? DayOfIso(day) : -1;
    }
    std::vector<HistoryRow> rows;
    long skipped = 0;
    if (newest >= 0) {
        Statement s(store.db, "SELECT code, day, rate FROM rate_history WHERE day >= ?1");
        std::string first;
        AppendIsoDay(std::int32_t(std::max<long long>(0, newest - (MAX_HISTORY_DAYS - 1))), first);
        if (s.stmt)
            sqlite3_bind_text(s.stmt, 1, first.c_str(), -1, SQLITE_TRANSIENT);
        int step;
        while (s.stmt && (step = sqlite3_step(s.stmt)) == SQLITE_ROW) {
            const char* code = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 0));
            const char* day = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 1));
            HistoryRow row;
            row.code = code ? code : "";
            row.day = day ? DayOfIso(day) : -1;
            row.rate = sqlite3_column_double(s.stmt, 2);
            if (!IsCurrencyCode(row.code) || row.day < 0 || !(row.rate >= MIN_RATE && row.rate <= MAX_RATE)) {
                ++skipped;
                continue;
            }
            rows.push_back(std::move(row));
        }
        if (!s.stmt || step != SQLITE_DONE) {
            why = Failure(store.db, "cannot be read");
            return OutcomeOf(sqlite3_errcode(store.db));
        }
    }
    if (skipped > 0)
        notes.push_back("history: skipped " + std::to_string(skipped) + " unusable rows");
    std::shared_ptr<HistorySnapshot> history = HistoryWithRows(nullptr, std::move(rows));
    history->modifiedAt = std::time(nullptr);  // first served now
    store.current = std::move(history);
    return OPENED;
}

OpenOutcome OpenPath(HistoryStore& store, std::vector<std::string>& notes, std::string& why)
{
    struct stat info;
    if (::lstat(store.path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        why = "is not a regular file";
        return DAMAGED;
    }
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
    int code = sqlite3_open_v2(store.path.c_str(), &store.db, flags, nullptr);
    if (code != SQLITE_OK) {
        why = Failure(store.db, "cannot be opened");
        return OutcomeOf(code);
    }
    sqlite3_extended_result_codes(store.db, 1);
    sqlite3_busy_timeout(store.db, HISTORY_BUSY_MS);
    OpenOutcome outcome = CheckSchema(store.db, why);
    if (outcome != OPENED)
        return outcome;
    // WAL: readers never wait for the writer, and a kill mid-write leaves the
    // last committed transaction whole. FULL: each commit reaches the disk.
    Statement wal(store.db, "PRAGMA journal_mode = WAL");
    const char* mode = wal.stmt && sqlite3_step(wal.stmt) == SQLITE_ROW
        ? reinterpret_cast<const char*>(sqlite3_column_text(wal.stmt, 0))
        : nullptr;
    if (!mode || std::strcmp(mode, "wal") != 0) {
        why = Failure(store.db, "cannot use write-ahead logging");
        return OutcomeOf(sqlite3_errcode(store.db));
    }
    if (sqlite3_exec(store.db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr) != SQLITE_OK) {
        why = Failure(store.db, "cannot be set up");
        return OutcomeOf(sqlite3_errcode(store.db));
    }
    return LoadSnapshot(store, notes, why);
}

void CloseStore(HistoryStore& store)
{
    sqlite3_close_v2(store.db);
    store.db = nullptr;
}

bool Exists(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// Renames the store and its write-ahead log and index to a name of its own
// ("rate-history.sqlite.damaged-20261213T140501Z", its "-wal" beside it), so
// that sqlite3 can still open the pair. Empty when the rename failed.
std::string SetAside(const std::string& path, std::string& error)
{
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    std::string aside = path + ".damaged-" + stamp;
    for (int n = 1; Exists(aside) || Exists(aside + "-wal"); ++n)
        aside = path + ".damaged-" + stamp + "." + std::to_string(n);
    if (std::rename(path.c_str(), aside.c_str()) != 0) {
        error = std::strerror(errno);
        return {};
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        if (Exists(path + suffix))
            std::rename((path + suffix).c_str(), (aside + suffix).c_str());
    }
    return aside;
}

// Writes the rows inside an open transaction.
bool WriteRows(sqlite3* db, const std::vector<HistoryRow>& rows)
{
    Statement insert(db,
                     "INSERT OR REPLACE INTO rate_history (code, day, rate, quoted_at, provider)"
                     " VALUES (?1, ?2, ?3, ?4, ?5)");
    if (!insert.stmt)
        return false;
    std::string day;
    for (const HistoryRow& row : rows) {
        day.clear();
        AppendIsoDay(row.day, day);
        sqlite3_bind_text(insert.stmt, 1, row.code.data(), int(row.code.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert.stmt, 2, day.data(), int(day.size()), SQLITE_STATIC);
        sqlite3_bind_double(insert.stmt, 3, row.rate);
        sqlite3_bind_int64(insert.stmt, 4, row.quotedAt);
        sqlite3_bind_text(insert.stmt, 5, row.provider.data(), int(row.provider.size()), SQLITE_STATIC);
        if (sqlite3_step(insert.stmt) != SQLITE_DONE)
            return false;
        sqlite3_reset(insert.stmt);
    }
    return true;
}

}  // namespace

HistoryStore::~HistoryStore()
{
    CloseStore(*this);
}

int OpenHistoryStore(HistoryStore& store, const std::string& dataDir, std::vector<std::string>& notes)
{
    std::lock_guard<std::mutex> lock(store.writing);
    CloseStore(store);
    store.path = dataDir + "/" + HISTORY_FILE_NAME;
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string why;
        OpenOutcome outcome = OpenPath(store, notes, why);
        if (outcome == OPENED)
            return 1;
        CloseStore(store);
        if (outcome == UNAVAILABLE || attempt == 1) {
            notes.push_back("history: " + store.path + " " + why + "; serving without history");
            return 0;
        }
        std::string error;
        std::string aside = SetAside(store.path, error);
        if (aside.empty()) {
            notes.push_back("history: " + store.path + " " + why + ", and cannot be set aside (" + error +
                            "); serving without history");
            return 0;
        }
        notes.push_back("history: " + store.path + " " + why + "; set aside as " + aside + ", starting a new one");
    }
    return 0;
}

int RecordHistory(HistoryStore& store, std::vector<HistoryRow> rows, std::string& error, std::time_t now)
{
    std::lock_guard<std::mutex> lock(store.writing);
    if (!store.db) {
        error = "no history store";
        return 0;
    }
    if (sqlite3_exec(store.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = Failure(store.db, "history not written");
        return 0;
    }
    if (!WriteRows(store.db, rows) || sqlite3_exec(store.db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = Failure(store.db, "history not written");
        sqlite3_exec(store.db, "ROLLBACK", nullptr, nullptr, nullptr);
        return 0;
    }
    std::shared_ptr<const HistorySnapshot> old = CurrentHistory(store);
    std::shared_ptr<HistorySnapshot> next = HistoryWithRows(old.get(), std::move(rows));
    next->modifiedAt = now;
    next->earlierModifiedAt = old ? std::max(old->modifiedAt, old->earlierModifiedAt) : 0;
    std::lock_guard<std::mutex> swap(store.swapping);
    store.current = std::move(next);
    return 1;
}

std::shared_ptr<const HistorySnapshot> CurrentHistory(const HistoryStore& store)
{
    std::lock_guard<std::mutex> lock(store.swapping);
    return store.current;
}

long HistoryDayCount(HistoryStore& store)
{
    std::lock_guard<std::mutex> lock(store.writing);
    return store.db ? long(PragmaValue(store.db, "SELECT count(DISTINCT day) FROM rate_history")) : -1;
}

int HistoryBefore(HistoryStore& store, std::int32_t day, RateSet& set, std::string& error)
{
    std::lock_guard<std::mutex> lock(store.writing);
    set.quotes.clear();
    if (!store.db) {
        error = "no history store";
        return 0;
    }
    Statement s(store.db, "SELECT code, max(day), rate FROM rate_history WHERE day < ?1 GROUP BY code ORDER BY code");
    std::string limit;
    AppendIsoDay(day, limit);
    if (s.stmt)
        sqlite3_bind_text(s.stmt, 1, limit.c_str(), -1, SQLITE_TRANSIENT);
    int step;
    while (s.stmt && (step = sqlite3_step(s.stmt)) == SQLITE_ROW) {
        const char* code = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 0));
        const char* iso = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 1));
        double rate = sqlite3_column_double(s.stmt, 2);
        std::string date = iso ? QuoteDateFromIso(iso) : std::string();
        if (!code || !IsCurrencyCode(code) || date.empty() || !(rate >= MIN_RATE && rate <= MAX_RATE))
            continue;
        set.quotes.push_back({code, code, rate, date, "12:00am", {}});
    }
    if (!s.stmt || step != SQLITE_DONE) {
        error = Failure(store.db, "history not read");
        return 0;
    }
    return 1;
}

}  // namespace kelvix::service
