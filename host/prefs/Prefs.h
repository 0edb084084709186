// The device's key-value store: string values under string keys, kept in one
// SQLite database. Every write is its own synchronous transaction in WAL mode,
// so a crash right after SetString loses nothing.
//
// Where the database lives, first match wins: the --prefs flag, the
// KESTRINE_PREFS environment variable, $XDG_DATA_HOME/kestrine/,
// ~/.local/share/kestrine/. The app opens the one store and hands it to
// whatever reads or writes it.
//
// Nothing goes quietly: a file that is not a database (or a damaged one) is
// moved aside as "prefs.db.damaged-<UTC time>" and a fresh store made; a file
// that can only be read is opened read-only; a store that cannot be opened at
// all runs in memory. Each says so in one line, and so does the first write
// that fails (later ones are not logged again).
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
    [[nodiscard]] std::optional<std::string> TryGetString(std::string_view key) const;
    // The stored value, or defaultValue when the key is absent.
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    // Stores and syncs; false (and an error logged) when the write failed.
    bool SetString(std::string_view key, std::string_view value);

    const std::string& Path() const { return _path; }
    // False when the store fell back to memory.
    bool IsPersistent() const { return _persistent; }
    // False when the file could only be opened for reading.
    bool IsWritable() const { return _writable; }

    // The device's store: `flagPath` (the --prefs flag) when given, else as above.
    static std::string ResolvePath(std::string_view flagPath = {});

private:
    struct Db;
    Prefs(std::unique_ptr<Db> db, std::string path, bool persistent, bool writable);
    void ReportWriteFailure(std::string_view key, const std::string& why);

    std::unique_ptr<Db> _db;
    std::string _path;
    bool _persistent;
    bool _writable;
    bool _writeFailureReported = false;
    mutable std::mutex _mutex;
};

} // namespace Host
