#include "host/prefs/Prefs.h"

#include "host/log/Log.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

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
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
};

void BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::unique_ptr<Prefs> g_shared;
std::string g_pathOverride;

} // namespace

struct Prefs::Db {
    sqlite3* handle = nullptr;
    Statement get;
    Statement has;
    Statement set;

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

    // Empty on success, else what went wrong.
    std::string OpenAt(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                            nullptr) != SQLITE_OK)
            return Error();
        sqlite3_busy_timeout(handle, 2000);
        // WAL plus FULL sync makes each committed write survive a crash or power loss.
        if (!Exec("PRAGMA journal_mode=WAL;") || !Exec("PRAGMA synchronous=FULL;")) return Error();
        if (!Exec("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value TEXT NOT NULL);")) return Error();
        if (!Prepare("SELECT value FROM prefs WHERE key = ?1;", get) ||
            !Prepare("SELECT 1 FROM prefs WHERE key = ?1;", has) ||
            !Prepare("INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                     "ON CONFLICT(key) DO UPDATE SET value = excluded.value;",
                     set))
            return Error();
        return {};
    }
};

Prefs::Prefs(std::unique_ptr<Db> db, std::string path, bool persistent)
    : _db(std::move(db)), _path(std::move(path)), _persistent(persistent) {}

Prefs::~Prefs() = default;

std::unique_ptr<Prefs> Prefs::Open(const std::string& path) {
    if (path != ":memory:") {
        std::error_code error;
        const auto folder = std::filesystem::path(path).parent_path();
        if (!folder.empty()) std::filesystem::create_directories(folder, error);
        auto db = std::make_unique<Db>();
        const std::string failure = db->OpenAt(path);
        if (failure.empty()) return std::unique_ptr<Prefs>(new Prefs(std::move(db), path, true));
        Log::Error("Cannot open the key-value store at " + path + ": " + failure +
                   "; settings and progress will not be kept after this run");
    }
    auto db = std::make_unique<Db>();
    const std::string failure = db->OpenAt(":memory:");
    if (!failure.empty()) Log::Error("Cannot open an in-memory key-value store: " + failure);
    return std::unique_ptr<Prefs>(new Prefs(std::move(db), ":memory:", false));
}

bool Prefs::HasKey(std::string_view key) const {
    std::lock_guard lock(_mutex);
    if (!_db->has) return false;
    StatementUse use{_db->has.get()};
    BindText(use.statement, 1, key);
    return sqlite3_step(use.statement) == SQLITE_ROW;
}

std::optional<std::string> Prefs::TryGetString(std::string_view key) const {
    std::lock_guard lock(_mutex);
    if (!_db->get) return std::nullopt;
    StatementUse use{_db->get.get()};
    BindText(use.statement, 1, key);
    const int result = sqlite3_step(use.statement);
    if (result == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(use.statement, 0));
        const int size = sqlite3_column_bytes(use.statement, 0);
        return std::string(text ? text : "", static_cast<size_t>(size));
    }
    if (result != SQLITE_DONE) Log::Error("Key-value store read of " + std::string(key) + " failed: " + _db->Error());
    return std::nullopt;
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) const {
    auto value = TryGetString(key);
    return value ? std::move(*value) : std::string(defaultValue);
}

bool Prefs::SetString(std::string_view key, std::string_view value) {
    std::lock_guard lock(_mutex);
    if (!_db->set) return false;
    StatementUse use{_db->set.get()};
    BindText(use.statement, 1, key);
    BindText(use.statement, 2, value);
    if (sqlite3_step(use.statement) == SQLITE_DONE) return true;
    Log::Error("Key-value store write of " + std::string(key) + " failed: " + _db->Error());
    return false;
}

std::string Prefs::ResolvePath() {
    if (!g_pathOverride.empty()) return g_pathOverride;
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

Prefs& Prefs::Shared() {
    if (!g_shared) g_shared = Open(ResolvePath());
    return *g_shared;
}

void Prefs::SetShared(std::unique_ptr<Prefs> store) { g_shared = std::move(store); }

void Prefs::SetPathOverride(std::string path) { g_pathOverride = std::move(path); }

} // namespace Host
