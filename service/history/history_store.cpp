// The rate history in SQLite: opening (with the checks that set a damaged
// store aside, and every row read as untrusted), the one-transaction writes,
// and the snapshot held in memory.
#include "service/history/history_store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "service/rates/rate_checks.h"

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

// Reads the current row of s (code, day, rate) as untrusted: a currency
// code, a day from 1970-01-01 to lastDay, and a rate from MIN_RATE to
// MAX_RATE stored as a number. False for anything else.
bool ReadRow(sqlite3_stmt* s, std::int32_t lastDay, HistoryRow& row)
{
    const char* code = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    const char* day = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
    int rateType = sqlite3_column_type(s, 2);
    if (!code || !day || !IsCurrencyCode(code) || (rateType != SQLITE_FLOAT && rateType != SQLITE_INTEGER))
        return false;
    row.code = code;
    row.day = DayOfIso(day);
    row.rate = sqlite3_column_double(s, 2);
    return row.day >= 0 && row.day <= lastDay && row.rate >= MIN_RATE && row.rate <= MAX_RATE;
}

// Reads the last MAX_HISTORY_DAYS days into a snapshot: a first pass finds
// the newest usable day and counts the unusable rows, a second reads the
// usable rows of the window.
OpenOutcome LoadSnapshot(HistoryStore& store, std::time_t now, std::vector<std::string>& notes, std::string& why)
{
    const std::int32_t lastDay = std::int32_t(now / 86400) + MAX_DAYS_AHEAD;
    std::int32_t newest = -1;
    long skipped = 0;
    HistoryRow row;
    int step;
    {
        Statement s(store.db, "SELECT code, day, rate FROM rate_history");
        while (s.stmt && (step = sqlite3_step(s.stmt)) == SQLITE_ROW) {
            if (ReadRow(s.stmt, lastDay, row))
                newest = std::max(newest, row.day);
            else
                ++skipped;
        }
        if (!s.stmt || step != SQLITE_DONE) {
            why = Failure(store.db, "cannot be read");
            return OutcomeOf(sqlite3_errcode(store.db));
        }
    }
    std::vector<HistoryRow> rows;
    if (newest >= 0) {
        Statement s(store.db, "SELECT code, day, rate FROM rate_history WHERE day >= ?1 AND day <= ?2");
        std::string first, last;
        AppendIsoDay(std::max<std::int32_t>(0, newest - (MAX_HISTORY_DAYS - 1)), first);
        AppendIsoDay(newest, last);
        if (s.stmt) {
            sqlite3_bind_text(s.stmt, 1, first.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(s.stmt, 2, last.c_str(), -1, SQLITE_TRANSIENT);
        }
        while (s.stmt && (step = sqlite3_step(s.stmt)) == SQLITE_ROW) {
            if (ReadRow(s.stmt, newest, row))
                rows.push_back(row);
        }
        if (!s.stmt || step != SQLITE_DONE) {
            why = Failure(store.db, "cannot be read");
            return OutcomeOf(sqlite3_errcode(store.db));
        }
    }
    store.skippedRows = skipped;
    if (skipped > 0)
        notes.push_back("history: skipped " + std::to_string(skipped) +
                        " unusable rows (not a currency code, a day from 1970-01-01 to tomorrow and a rate from " +
                        "1e-12 to 1e12)");
    std::shared_ptr<HistorySnapshot> history = HistoryWithRows(nullptr, std::move(rows));
    history->modifiedAt = now;  // first served now
    store.current = std::move(history);
    return OPENED;
}

// The store's file and the two SQLite keeps beside it: a link, a folder or
// any other non-file in their place is damage (SQLite would follow a link,
// or fail to open a folder at every start). fault names the file.
OpenOutcome CheckFiles(const std::string& path, std::string& fault, std::string& why)
{
    for (const char* suffix : {"", "-wal", "-shm"}) {
        struct stat info;
        if (::lstat((path + suffix).c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
            fault = path + suffix;
            why = S_ISLNK(info.st_mode) ? "is a symbolic link" : "is not a regular file";
            return DAMAGED;
        }
    }
    return OPENED;
}

OpenOutcome OpenPath(HistoryStore& store, const std::string& folder, std::time_t now, std::vector<std::string>& notes,
                     std::string& fault, std::string& why)
{
    fault = store.path;
    if (CheckFiles(store.path, fault, why) != OPENED)
        return DAMAGED;
    // SQLite refuses a link anywhere in a path it is told not to follow; the
    // folder may be one (systemd's StateDirectory under DynamicUser is a link
    // into private/), so the store is opened in the folder it leads to, and
    // only the file itself is never followed.
    char real[PATH_MAX];
    if (!::realpath(folder.c_str(), real)) {
        fault = folder;
        why = std::string("cannot be resolved: ") + std::strerror(errno);
        return UNAVAILABLE;
    }
    std::string file = std::string(real) + "/" + HISTORY_FILE_NAME;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
    int code = sqlite3_open_v2(file.c_str(), &store.db, flags, nullptr);
    if (code != SQLITE_OK) {
        why = Failure(store.db, "cannot be opened");
        return OutcomeOf(code);
    }
    sqlite3_extended_result_codes(store.db, 1);
    sqlite3_busy_timeout(store.db, store.busyMs);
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
    store.readOnly = sqlite3_db_readonly(store.db, "main") == 1;
    return LoadSnapshot(store, now, notes, why);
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

// Renames the store and its write-ahead log and index (those of them that
// exist) to a name of its own ("rate-history.sqlite.damaged-20261213T140501Z",
// its "-wal" beside it), so that sqlite3 can still open the pair. Empty when
// a rename failed.
std::string SetAside(const std::string& path, std::string& error)
{
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    std::string aside = path + ".damaged-" + stamp;
    for (int n = 1; Exists(aside) || Exists(aside + "-wal") || Exists(aside + "-shm"); ++n)
        aside = path + ".damaged-" + stamp + "." + std::to_string(n);
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        if (Exists(path + suffix) && std::rename((path + suffix).c_str(), (aside + suffix).c_str()) != 0) {
            error = std::strerror(errno);
            return {};
        }
    }
    return aside;
}

// Writes the rows inside an open transaction with insert (its parameters:
// code, day, rate, quoted_at, provider); the rows it changed go to written.
bool WriteRowsWith(sqlite3* db, sqlite3_stmt* insert, const std::vector<HistoryRow>& rows,
                   std::vector<HistoryRow>& written)
{
    std::string day;
    for (const HistoryRow& row : rows) {
        day.clear();
        AppendIsoDay(row.day, day);
        sqlite3_bind_text(insert, 1, row.code.data(), int(row.code.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, day.data(), int(day.size()), SQLITE_STATIC);
        sqlite3_bind_double(insert, 3, row.rate);
        sqlite3_bind_int64(insert, 4, row.quotedAt);
        sqlite3_bind_text(insert, 5, row.provider.data(), int(row.provider.size()), SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE)
            return false;
        if (sqlite3_changes(db) > 0)
            written.push_back(row);
        sqlite3_reset(insert);
    }
    return true;
}

// The same, preparing insert.
bool WriteRows(sqlite3* db, const char* insert, const std::vector<HistoryRow>& rows, std::vector<HistoryRow>& written)
{
    Statement s(db, insert);
    return s.stmt && WriteRowsWith(db, s.stmt, rows, written);
}

// A row replaces the one of its code and day when its quote is later, or of
// the same moment from a provider not after the other's in PROVIDER_ORDER;
// a row equal to the one held changes nothing. So which quote a day keeps
// never depends on the order its rows came in.
const char* KeepLaterRow()
{
    static const std::string sql = [] {
        auto rank = [](const char* column) {
            std::string out = std::string("CASE ") + column;
            for (std::size_t i = 0; i < std::size(PROVIDER_ORDER); ++i)
                out += " WHEN '" + std::string(PROVIDER_ORDER[i]) + "' THEN " + std::to_string(i);
            return out + " ELSE " + std::to_string(std::size(PROVIDER_ORDER)) + " END";
        };
        return "INSERT INTO rate_history (code, day, rate, quoted_at, provider) VALUES (?1, ?2, ?3, ?4, ?5)"
               " ON CONFLICT (code, day) DO UPDATE SET"
               " rate = excluded.rate, quoted_at = excluded.quoted_at, provider = excluded.provider"
               " WHERE (excluded.quoted_at > rate_history.quoted_at OR (excluded.quoted_at = rate_history.quoted_at"
               " AND " +
            rank("excluded.provider") + " <= " + rank("rate_history.provider") +
            ")) AND NOT (excluded.rate = rate_history.rate AND excluded.quoted_at = rate_history.quoted_at"
            " AND excluded.provider = rate_history.provider)";
    }();
    return sql.c_str();
}

// Removes the row of each withdrawn quote that still holds it (its provider's
// quote of that moment); each removed row goes to written with a rate of 0.
bool WithdrawRows(sqlite3* db, const std::vector<HistoryRow>& withdrawn, std::vector<HistoryRow>& written)
{
    if (withdrawn.empty())
        return true;
    Statement s(db, "DELETE FROM rate_history WHERE code = ?1 AND day = ?2 AND quoted_at = ?3 AND provider = ?4");
    if (!s.stmt)
        return false;
    std::string day;
    for (const HistoryRow& row : withdrawn) {
        day.clear();
        AppendIsoDay(row.day, day);
        sqlite3_bind_text(s.stmt, 1, row.code.data(), int(row.code.size()), SQLITE_STATIC);
        sqlite3_bind_text(s.stmt, 2, day.data(), int(day.size()), SQLITE_STATIC);
        sqlite3_bind_int64(s.stmt, 3, row.quotedAt);
        sqlite3_bind_text(s.stmt, 4, row.provider.data(), int(row.provider.size()), SQLITE_STATIC);
        if (sqlite3_step(s.stmt) != SQLITE_DONE)
            return false;
        if (sqlite3_changes(db) > 0)
            written.push_back({row.code, row.day, 0, row.quotedAt, row.provider});
        sqlite3_reset(s.stmt);
    }
    return true;
}

// Serves next, a history with new content, from now.
void Serve(HistoryStore& store, std::shared_ptr<HistorySnapshot> next, std::time_t now)
{
    std::shared_ptr<const HistorySnapshot> old = CurrentHistory(store);
    next->modifiedAt = now;
    next->earlierModifiedAt = old ? std::max(old->modifiedAt, old->earlierModifiedAt) : 0;
    std::lock_guard<std::mutex> swap(store.swapping);
    store.current = std::move(next);
}

// A failed write, counted for the operators.
void CountFailure(HistoryStore& store, std::time_t now)
{
    store.writeFailures.fetch_add(1);
    long long none = 0;
    store.failingSince.compare_exchange_strong(none, std::max<long long>(1, now));
}

// Withdraws and writes the rows in one transaction and serves those written;
// counts a failure for the operators.
int WriteAndServe(HistoryStore& store, const std::vector<HistoryRow>& withdrawn, const std::vector<HistoryRow>& rows,
                  long& count, std::string& error, std::time_t now)
{
    std::lock_guard<std::mutex> lock(store.writing);
    std::vector<HistoryRow> written;
    if (store.db)
        sqlite3_busy_timeout(store.db, store.busyMs);
    bool ok = store.db && sqlite3_exec(store.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (ok &&
        (!WithdrawRows(store.db, withdrawn, written) || !WriteRows(store.db, KeepLaterRow(), rows, written) ||
         sqlite3_exec(store.db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)) {
        error = Failure(store.db, "history not written");
        sqlite3_exec(store.db, "ROLLBACK", nullptr, nullptr, nullptr);
        ok = false;
    } else if (!ok) {
        error = store.db ? Failure(store.db, "history not written") : "no history store";
    }
    if (!ok) {
        CountFailure(store, now);
        return 0;
    }
    store.failingSince = 0;
    count = long(std::count_if(written.begin(), written.end(), [](const HistoryRow& row) { return row.rate > 0; }));
    if (!written.empty())
        Serve(store, HistoryWithRows(CurrentHistory(store).get(), std::move(written)), now);
    return 1;
}

}  // namespace

HistoryStore::~HistoryStore()
{
    CloseStore(*this);
}

int OpenHistoryStore(HistoryStore& store, const std::string& dataDir, std::vector<std::string>& notes, std::time_t now)
{
    std::lock_guard<std::mutex> lock(store.writing);
    CloseStore(store);
    store.path = dataDir + "/" + HISTORY_FILE_NAME;
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string fault, why;
        OpenOutcome outcome = OpenPath(store, dataDir, now, notes, fault, why);
        if (outcome == OPENED)
            return 1;
        CloseStore(store);
        if (outcome == UNAVAILABLE || attempt == 1) {
            notes.push_back("history: " + fault + " " + why + "; serving without history");
            return 0;
        }
        std::string error;
        std::string aside = SetAside(store.path, error);
        if (aside.empty()) {
            notes.push_back("history: " + fault + " " + why + ", and cannot be set aside (" + error +
                            "); serving without history");
            return 0;
        }
        notes.push_back("history: " + fault + " " + why + "; set aside as " + aside + ", starting a new one");
    }
    return 0;
}

int RecordHistory(HistoryStore& store, std::vector<HistoryRow> rows, std::string& error, std::time_t now)
{
    long written = 0;
    return WriteAndServe(store, {}, rows, written, error, now);
}

int ReviseHistory(HistoryStore& store, const std::vector<HistoryRow>& withdrawn, const std::vector<HistoryRow>& rows,
                  std::string& error, std::time_t now)
{
    long written = 0;
    return WriteAndServe(store, withdrawn, rows, written, error, now);
}

int RecordMissingHistory(HistoryStore& store, const std::vector<HistoryRow>& rows, long& written, std::string& error,
                         std::time_t now)
{
    written = 0;
    return WriteAndServe(store, {}, rows, written, error, now);
}

int BeginHistoryWrite(HistoryStore& store, HistoryWrite& write, std::string& error)
{
    write.store = &store;
    write.lock = std::unique_lock<std::mutex>(store.writing);
    if (store.db)
        sqlite3_busy_timeout(store.db, store.busyMs);
    if (!store.db || sqlite3_exec(store.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = store.db ? Failure(store.db, "history not written") : "no history store";
        write.lock.unlock();
        return 0;
    }
    std::shared_ptr<const HistorySnapshot> current = CurrentHistory(store);
    write.next = current ? std::make_shared<HistorySnapshot>(*current) : std::make_shared<HistorySnapshot>();
    write.written.clear();
    write.changed = false;
    if (sqlite3_prepare_v2(store.db, KeepLaterRow(), -1, &write.insert, nullptr) != SQLITE_OK) {
        error = Failure(store.db, "history not written");
        AbandonHistoryWrite(write);
        return 0;
    }
    return 1;
}

int WriteHistoryRows(HistoryWrite& write, const std::vector<HistoryRow>& rows, std::string& error)
{
    // A few thousand rows wait at most before they join the next history.
    constexpr std::size_t FOLD_ROWS = 4096;
    std::size_t before = write.written.size();
    if (!write.lock.owns_lock() || !WriteRowsWith(write.store->db, write.insert, rows, write.written)) {
        error = write.store ? Failure(write.store->db, "history not written") : "no history store";
        return 0;
    }
    write.rows += long(write.written.size() - before);
    write.changed = write.changed || write.written.size() > before;
    if (write.written.size() >= FOLD_ROWS) {
        write.next = HistoryWithRows(write.next.get(), std::move(write.written));
        write.written.clear();
    }
    return 1;
}

int CommitHistoryWrite(HistoryWrite& write, std::string& error, std::time_t now)
{
    HistoryStore& store = *write.store;
    sqlite3_finalize(write.insert);
    write.insert = nullptr;
    if (!write.lock.owns_lock() || sqlite3_exec(store.db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = Failure(store.db, "history not written");
        AbandonHistoryWrite(write);
        CountFailure(store, now);
        return 0;
    }
    store.failingSince = 0;
    if (write.changed)
        Serve(store, HistoryWithRows(write.next.get(), std::move(write.written)), now);
    write.written.clear();
    write.next.reset();
    write.lock.unlock();
    return 1;
}

void AbandonHistoryWrite(HistoryWrite& write)
{
    sqlite3_finalize(write.insert);
    write.insert = nullptr;
    if (!write.lock.owns_lock())
        return;
    sqlite3_exec(write.store->db, "ROLLBACK", nullptr, nullptr, nullptr);
    write.written.clear();
    write.next.reset();
    write.lock.unlock();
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
    // Each code's days newest first: its first usable row is its latest.
    Statement s(store.db, "SELECT code, day, rate FROM rate_history WHERE day < ?1 ORDER BY code, day DESC");
    std::string limit;
    AppendIsoDay(day, limit);
    if (s.stmt)
        sqlite3_bind_text(s.stmt, 1, limit.c_str(), -1, SQLITE_TRANSIENT);
    HistoryRow row;
    int step;
    while (s.stmt && (step = sqlite3_step(s.stmt)) == SQLITE_ROW) {
        if (!ReadRow(s.stmt, day - 1, row) || (!set.quotes.empty() && set.quotes.back().code == row.code))
            continue;
        std::string iso;
        AppendIsoDay(row.day, iso);
        std::string date = QuoteDateFromIso(iso);
        set.quotes.push_back({row.code, row.code, row.rate, date, "12:00am", {}});
    }
    if (!s.stmt || step != SQLITE_DONE) {
        error = Failure(store.db, "history not read");
        return 0;
    }
    return 1;
}

}  // namespace kelvix::service
