// The device's key-value store: string values under string keys, kept in one
// SQLite database. Every write is its own synchronous transaction in WAL mode,
// so a crash right after SetString loses nothing.
//
// Where the database lives, first match wins: SetPathOverride (the --prefs
// flag), the KESTRINE_PREFS environment variable, $XDG_DATA_HOME/kestrine/,
// ~/.local/share/kestrine/. A store that cannot be opened logs why and runs
// in memory, so the game still starts (nothing is kept for the next launch).
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace Host {

class Prefs {
public:
    static constexpr const char* FileName = "prefs.db";

    // Opens (creating folders and the table as needed) the database at path;
    // ":memory:" gives a store that lives as long as the object. Never null.
    static std::unique_ptr<Prefs> Open(const std::string& path);

    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    bool HasKey(std::string_view key) const;
    // The stored value, or nothing when the key is absent.
    std::optional<std::string> TryGetString(std::string_view key) const;
    // The stored value, or defaultValue when the key is absent.
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    // Stores and syncs; false (and an error logged) when the write failed.
    bool SetString(std::string_view key, std::string_view value);

    const std::string& Path() const { return _path; }
    // False when the store fell back to memory.
    bool IsPersistent() const { return _persistent; }

    // The process-wide store of the device, opened on first use at ResolvePath().
    static Prefs& Shared();
    // Replaces the process-wide store (tests, or the app before start-up).
    static void SetShared(std::unique_ptr<Prefs> store);
    // The path the --prefs flag gave; empty clears it. Read at the first Shared().
    static void SetPathOverride(std::string path);
    static std::string ResolvePath();

private:
    struct Db;
    Prefs(std::unique_ptr<Db> db, std::string path, bool persistent);

    std::unique_ptr<Db> _db;
    std::string _path;
    bool _persistent;
    mutable std::mutex _mutex;
};

} // namespace Host
