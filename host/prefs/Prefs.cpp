/*
 * Stores string pairs in one SQLite table through three statements that are prepared when the
 * store opens and reused by later calls. Open works down a ladder: the file, then a fresh file if
 * the first was damaged, then a database in memory. A statement left null tells later calls that
 * they cannot read or write. Reads and writes lock one mutex, because a prepared statement carries
 * its bindings and position from one SQLite call to the next.
 */
#include "host/prefs/Prefs.h"

#include "host/log/Log.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>

namespace Host {

namespace {

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// Resets a prepared statement when a call is done with it, whatever the path.
struct StatementUse {
    sqlite3_stmt* statement;
    ~StatementUse() {
        // A SELECT that returned a row stays active, with its read transaction open, until it is
        // reset. Reset keeps the bound values, so they are cleared separately.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
};

void BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    // SQLite numbers parameters from 1. The explicit length means the view needs no terminator,
    // and SQLITE_TRANSIENT has SQLite copy the text, so the view need not outlive this call.
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// "20240131-235959", UTC: when a damaged store was moved aside.
std::string TimeStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    ::gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof(text), "%Y%m%d-%H%M%S", &parts);
    return text;
}

// Moves the database and its journal files aside; the new name, or empty.
std::string MoveAside(const std::string& path, std::string& why) {
    std::string aside = path + ".damaged-" + TimeStamp();
    std::error_code error;
    // The stamp counts whole seconds, so a second file moved within the same second gets "-2", the
    // next "-3". An error from the check reads as "not there" and ends the loop.
    for (int n = 2; std::filesystem::exists(aside, error); ++n)
        aside = path + ".damaged-" + TimeStamp() + "-" + std::to_string(n);
    std::filesystem::rename(path, aside, error);
    if (error) {
        why = error.message();
        return {};
    }
    // SQLite finds the journals by the database's name plus a suffix, so they must follow the
    // rename: left behind, they would sit beside the fresh store made at the old path. A failure
    // here does not change the result.
    for (const char* journal : {"-wal", "-shm"})
        if (std::filesystem::exists(path + journal, error))
            std::filesystem::rename(path + journal, aside + journal, error);
    return aside;
}

} // namespace

struct Prefs::Db {
    sqlite3* handle = nullptr;
    Statement get;
    Statement has;
    Statement set;

    // Statements go before the connection: sqlite3_close refuses with SQLITE_BUSY while any is
    // unfinalized, and members are destroyed only after this body has run.
    ~Db() {
        get.reset();
        has.reset();
        set.reset();
        if (handle) sqlite3_close(handle);
    }

    std::string Error() const { return handle ? sqlite3_errmsg(handle) : "out of memory"; }

    bool Exec(const char* sql) { return sqlite3_exec(handle, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    bool Prepare(const char* sql, Statement& out) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v3(handle, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
            return false;
        out.reset(statement);
        return true;
    }

    int code = SQLITE_OK; // of the last failure

    std::string Fail() {
        // The low byte is the primary code, so an extended code such as 267 (11 + 256) compares
        // equal to SQLITE_CORRUPT, 11. It is read at once, as a later SQLite call may replace it.
        code = handle ? sqlite3_errcode(handle) & 0xff : SQLITE_NOMEM;
        return Error();
    }

    // Empty on success, else what went wrong. A file that can only be read
    // opens read-only (`writable` false) with the write statement left out.
    std::string OpenAt(const std::string& path, bool& writable) {
        writable = true;
        // Opening does not check the content; a file that is no database is found out by the
        // statements below. SQLite may also fall back to read-only access here and still report
        // success, hence the test that follows.
        if (sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                            nullptr) != SQLITE_OK)
            return Fail();
        // Waits up to two seconds for another connection's lock before giving SQLITE_BUSY.
        sqlite3_busy_timeout(handle, 2000);
        writable = sqlite3_db_readonly(handle, "main") == 0;
        if (writable) {
            // WAL plus FULL sync makes each committed write survive a crash or power loss.
            if (!Exec("PRAGMA journal_mode=WAL;") || !Exec("PRAGMA synchronous=FULL;")) return Fail();
            if (!Exec("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value TEXT NOT NULL);")) return Fail();
            // Opening writes nothing when the table exists: take the write lock once to know a write can happen.
            if (Exec("BEGIN IMMEDIATE;")) {
                Exec("ROLLBACK;");
            } else if (const int code = sqlite3_errcode(handle) & 0xff; code == SQLITE_READONLY) {
                writable = false;
            } else if (code != SQLITE_BUSY) { // another run writing now is no fault
                return Fail();
            }
        }
        // A read-only file without the table fails here, since none could be created, and Open
        // then falls back to memory.
        if (!Prepare("SELECT value FROM prefs WHERE key = ?1;", get) ||
            !Prepare("SELECT 1 FROM prefs WHERE key = ?1;", has))
            return Fail();
        if (writable && !Prepare("INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value;",
                                 set))
            return Fail();
        return {};
    }
};

Prefs::Prefs(std::unique_ptr<Db> db, std::string path, bool persistent, bool writable)
    : _db(std::move(db)), _path(std::move(path)), _persistent(persistent), _writable(writable) {}

// Defined here because unique_ptr needs the complete Db to delete it, and the header only declares
// it.
Prefs::~Prefs() = default;

std::unique_ptr<Prefs> Prefs::Open(const std::string& path) {
    const std::string lost = "; settings and progress will not be kept after this run";
    if (path != ":memory:") {
        std::error_code error;
        const auto folder = std::filesystem::path(path).parent_path();
        // The error is not looked at: if the folder is missing, opening the file fails and that is
        // logged.
        if (!folder.empty()) std::filesystem::create_directories(folder, error);
        auto db = std::make_unique<Db>();
        bool writable = true;
        std::string failure = db->OpenAt(path, writable);
        // Only damage moves the file. Other failures, such as a refused permission, leave it where
        // it is.
        if (!failure.empty() && (db->code == SQLITE_NOTADB || db->code == SQLITE_CORRUPT)) {
            // Left in place it would stop every later run from saving.
            db.reset();
            std::string why;
            const std::string aside = MoveAside(path, why);
            if (aside.empty()) {
                Log::Error("The key-value store at " + path + " is damaged (" + failure +
                           ") and cannot be moved aside: " + why + lost);
            } else {
                Log::Error("The key-value store at " + path + " is damaged (" + failure + "); it is kept as " + aside +
                           " and a fresh store is made");
                db = std::make_unique<Db>();
                failure = db->OpenAt(path, writable);
            }
        }
        // A null db means the damaged file could not be moved, which is already logged, so control
        // drops through to the in-memory store.
        if (db && failure.empty()) {
            if (!writable) Log::Error("The key-value store at " + path + " can only be read" + lost);
            return std::unique_ptr<Prefs>(new Prefs(std::move(db), path, true, writable));
        }
        if (db) Log::Error("Cannot open the key-value store at " + path + ": " + failure + lost);
    }
    auto db = std::make_unique<Db>();
    bool writable = true;
    const std::string failure = db->OpenAt(":memory:", writable);
    // The object is returned even then: a call whose statement is null finds no key or reports a
    // failed write.
    if (!failure.empty()) Log::Error("Cannot open an in-memory key-value store: " + failure);
    return std::unique_ptr<Prefs>(new Prefs(std::move(db), ":memory:", false, true));
}

bool Prefs::HasKey(std::string_view key) const {
    std::lock_guard lock(_mutex);
    if (!_db->has) return false;
    StatementUse use{_db->has.get()};
    BindText(use.statement, 1, key);
    // An error counts as absent too, and is not logged here.
    return sqlite3_step(use.statement) == SQLITE_ROW;
}

std::optional<std::string> Prefs::TryGetString(std::string_view key) const {
    std::lock_guard lock(_mutex);
    if (!_db->get) return std::nullopt;
    StatementUse use{_db->get.get()};
    BindText(use.statement, 1, key);
    const int result = sqlite3_step(use.statement);
    if (result == SQLITE_ROW) {
        // The text is fetched before its size, so the size is that of the UTF-8 form. The string
        // is copied out before the statement's reset, which ends the pointer's life; the explicit
        // size keeps embedded zero bytes.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(use.statement, 0));
        const int size = sqlite3_column_bytes(use.statement, 0);
        return std::string(text ? text : "", static_cast<size_t>(size));
    }
    if (result != SQLITE_DONE) Log::Error("Key-value store read of " + std::string(key) + " failed: " + _db->Error());
    return std::nullopt;
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) const {
    // No lock is taken here: TryGetString takes the mutex, which is not recursive. A stored empty
    // string is returned as it is, not replaced by the default.
    auto value = TryGetString(key);
    return value ? std::move(*value) : std::string(defaultValue);
}

bool Prefs::SetString(std::string_view key, std::string_view value) {
    std::lock_guard lock(_mutex);
    if (!_db->set) {
        ReportWriteFailure(key, _writable ? "the store is not open" : "the store can only be read");
        return false;
    }
    StatementUse use{_db->set.get()};
    BindText(use.statement, 1, key);
    BindText(use.statement, 2, value);
    // Outside an explicit transaction the INSERT commits itself, so SQLITE_DONE means the write is
    // committed.
    if (sqlite3_step(use.statement) == SQLITE_DONE) return true;
    ReportWriteFailure(key, _db->Error());
    return false;
}

// The caller holds the mutex, which also guards the reported flag.
void Prefs::ReportWriteFailure(std::string_view key, const std::string& why) {
    // Once: a store that cannot write fails every write after the first too.
    if (std::exchange(_writeFailureReported, true)) return;
    Log::Error("Key-value store write of " + std::string(key) + " to " + _path + " failed: " + why +
               "; later failed writes are not logged");
}

// The flag and KESTRINE_PREFS name the file itself, while the other choices name a folder that
// FileName is added to. A variable set to nothing counts as unset; with neither folder variable
// set, the result is "./prefs.db".
std::string Prefs::ResolvePath(std::string_view flagPath) {
    if (!flagPath.empty()) return std::string(flagPath);
    if (const char* env = std::getenv("KESTRINE_PREFS"); env && *env) return env;
    std::filesystem::path folder;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        folder = std::filesystem::path(xdg) / "kestrine";
    else if (const char* home = std::getenv("HOME"); home && *home)
        folder = std::filesystem::path(home) / ".local" / "share" / "kestrine";
    else
        folder = std::filesystem::path(".");
    return (folder / FileName).string();
}

} // namespace Host
