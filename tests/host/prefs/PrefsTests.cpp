/*
 * Runs the key-value store on real SQLite files in a temporary folder. Tests open a store by path,
 * write through it and then look from outside: by reopening the path, by listing the folder, or by
 * locking the file from a second connection. Trouble shows in three places that are checked
 * together: the return value of a write, the store's own state and the captured log. The last test
 * opens no store and checks only how the path is chosen.
 */
#include "host/prefs/Prefs.h"

#include "host/log/Log.h"

#include "tests/support/TempContent.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class PrefsTest : public testing::Test {
protected:
    // Neither folder exists when a test begins, so a test that goes straight to Open also relies
    // on it to create them.
    std::string DbPath() const { return (_folder / "sub" / "prefs.db").string(); }

    ContentTest::TempContent _content;
    // Initialised from _content, which therefore has to be declared before it.
    fs::path _folder = _content.Outside() / "prefs"; // made by the test that needs it
};

TEST_F(PrefsTest, StoresReplacesAndReportsKeys) {
    auto store = Host::Prefs::Open(DbPath());
    ASSERT_TRUE(store->IsPersistent());
    EXPECT_FALSE(store->HasKey("a"));
    // TryGetString tells a missing key from an empty value, while GetString hides the difference
    // behind the caller's fallback.
    EXPECT_EQ(store->TryGetString("a"), std::nullopt);
    EXPECT_EQ(store->GetString("a", "fallback"), "fallback");

    ASSERT_TRUE(store->SetString("a", ""));
    EXPECT_TRUE(store->HasKey("a")); // an empty value is still a stored key
    EXPECT_EQ(store->TryGetString("a"), std::string());

    ASSERT_TRUE(store->SetString("a", "first"));
    ASSERT_TRUE(store->SetString("a", "second"));
    EXPECT_EQ(store->GetString("a"), "second");
}

TEST_F(PrefsTest, KeysAndValuesAreDataNotSql) {
    auto store = Host::Prefs::Open(DbPath());
    // Pasted into a statement, this key would close the quote and drop the table. It has to come
    // back as plain text, with the table and the other key still there.
    const std::string key = "x'); DROP TABLE prefs; --";
    // The length is given because a plain literal would end at the nul after 14 characters; all 19
    // must survive, and so must the two bytes outside ASCII.
    const std::string value = std::string("quote ' \" nul \0 end", 19) + " \xC3\xA9";
    ASSERT_TRUE(store->SetString(key, value));
    ASSERT_TRUE(store->SetString("other", "kept"));
    EXPECT_EQ(store->GetString(key), value);
    EXPECT_EQ(store->GetString("other"), "kept");
    // The key was not cut off at its quote.
    EXPECT_FALSE(store->HasKey("x"));
}

TEST_F(PrefsTest, WritesSurviveReopenAndACrashRightAfterTheWrite) {
    {
        auto store = Host::Prefs::Open(DbPath());
        ASSERT_TRUE(store->SetString("kept", "1"));
    }
    // The store above is closed by now: an SQLite connection must not be carried across a fork, so
    // parent and child each open their own.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto store = Host::Prefs::Open(DbPath());
        // A failed check in the child would not reach the parent's test run, so the result travels
        // in the exit code.
        const bool ok = store->SetString("crash", "saved before the crash");
        std::_Exit(ok ? 0 : 3); // no destructors, no close: like a crash
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit code has a meaning only if the child ended normally, so this comes before reading
    // it.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    auto store = Host::Prefs::Open(DbPath());
    EXPECT_EQ(store->GetString("kept"), "1");
    EXPECT_EQ(store->GetString("crash"), "saved before the crash");
}

TEST_F(PrefsTest, AnUnopenableStoreLogsAndRunsInMemory) {
    fs::create_directories(_folder);
    const fs::path blocker = _folder / "file";
    {
        // Opening for writing and closing again leaves an empty file, which cannot have a child
        // path.
        std::FILE* f = std::fopen(blocker.c_str(), "w");
        std::fclose(f);
    }
    Host::LogCapture log;
    auto store = Host::Prefs::Open((blocker / "prefs.db").string()); // a file where a folder must be
    EXPECT_FALSE(store->IsPersistent());
    EXPECT_TRUE(log.Contains("Cannot open the key-value store at"));
    // Writes still succeed without a file, so callers can carry on for the rest of the run.
    ASSERT_TRUE(store->SetString("k", "v"));
    EXPECT_EQ(store->GetString("k"), "v");
}

TEST_F(PrefsTest, ADamagedStoreIsMovedAsideAndAFreshOneMade) {
    // Left in place, it made every later run go without saving.
    const std::string damaged = "this was never a database, or it was overwritten: " + std::string(4000, 'x');
    // Made by hand, since the damaged file has to be there before Open runs.
    fs::create_directories(fs::path(DbPath()).parent_path());
    std::FILE* f = std::fopen(DbPath().c_str(), "w");
    std::fputs(damaged.c_str(), f);
    std::fclose(f);

    Host::LogCapture log;
    auto store = Host::Prefs::Open(DbPath());
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_TRUE(store->IsWritable());
    ASSERT_TRUE(store->SetString("k", "v"));
    EXPECT_TRUE(log.Contains("The key-value store at " + DbPath() +
                             " is damaged (file is not a database); it is kept as " + DbPath() + ".damaged-"))
        << log.Text();
    int kept = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(DbPath()).parent_path())) {
        const std::string name = entry.path().filename().string();
        // SQLite may leave -wal and -shm files beside a database. They are passed over so that
        // only the kept database itself is counted.
        if (name.rfind("prefs.db.damaged-", 0) != 0 || name.ends_with("-wal") || name.ends_with("-shm")) continue;
        ++kept;
        EXPECT_EQ(entry.file_size(), damaged.size()); // as it was
    }
    EXPECT_EQ(kept, 1);
    // Closes the store first, so the value read next comes from the file and not from this
    // connection.
    store.reset();
    EXPECT_EQ(Host::Prefs::Open(DbPath())->GetString("k"), "v"); // the fresh one keeps what it is given
}

TEST_F(PrefsTest, AReadOnlyStoreOpensForReadingAndSaysSo) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes every file";
    // The store is a temporary and closes at the end of this statement, before the file's
    // permissions change.
    Host::Prefs::Open(DbPath())->SetString("level", "4");
    fs::permissions(DbPath(), fs::perms::owner_read | fs::perms::group_read);
    // Starts after the first open, so the count below covers only the read-only store.
    Host::LogCapture log;
    auto store = Host::Prefs::Open(DbPath());
    EXPECT_FALSE(store->IsWritable());
    EXPECT_EQ(store->GetString("level"), "4"); // what was saved still loads
    EXPECT_TRUE(log.Contains("can only be read")) << log.Text();
    EXPECT_FALSE(store->SetString("level", "5"));
    // Fails like the write before it but adds no log line, so a game that saves often does not
    // flood the log.
    EXPECT_FALSE(store->SetString("level", "6"));
    EXPECT_EQ(log.Count(Host::LogLevel::Error), 2) << log.Text(); // the open, the first write
}

TEST_F(PrefsTest, AFailedWriteIsLoggedOnceWithItsReason) {
    // Opened before the lock is taken, so that only the writes fail.
    auto store = Host::Prefs::Open(DbPath());
    // Another connection holds the write lock past the store's wait.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(DbPath().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
    Host::LogCapture log;
    EXPECT_FALSE(store->SetString("a", "1"));
    EXPECT_FALSE(store->SetString("b", "2"));
    EXPECT_EQ(log.Count(Host::LogLevel::Error), 1) << log.Text();
    // The one message names the first key that failed; the failure of b is told only by its return
    // value.
    EXPECT_TRUE(log.Contains("Key-value store write of a to " + DbPath() + " failed: database is locked"))
        << log.Text();
    sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // A failed write does not spoil the store: once the lock is gone it saves again.
    EXPECT_TRUE(store->SetString("c", "3"));
}

TEST_F(PrefsTest, PathComesFromFlagThenEnvironmentThenXdgThenHome) {
    // Copies the value, because a later setenv may invalidate the pointer from getenv. An unset
    // variable becomes nullopt, which restore tells apart from an empty one.
    const auto keep = [](const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    const auto restore = [](const char* name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    };
    // The environment belongs to the whole process, so later tests would see the changes if these
    // were not put back.
    const auto prefs = keep("KESTRINE_PREFS"), xdg = keep("XDG_DATA_HOME"), home = keep("HOME");

    ::setenv("HOME", "/home/tester", 1);
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("KESTRINE_PREFS");
    // Each step below adds a stronger source and leaves the weaker ones set, which proves the
    // order. The checks are EXPECT because a failing ASSERT would return before the restore calls.
    EXPECT_EQ(Host::Prefs::ResolvePath(), "/home/tester/.local/share/kestrine/prefs.db");
    ::setenv("XDG_DATA_HOME", "/data", 1);
    EXPECT_EQ(Host::Prefs::ResolvePath(), "/data/kestrine/prefs.db");
    ::setenv("KESTRINE_PREFS", "/env/p.db", 1);
    EXPECT_EQ(Host::Prefs::ResolvePath(), "/env/p.db");
    EXPECT_EQ(Host::Prefs::ResolvePath("/flag/p.db"), "/flag/p.db");

    restore("KESTRINE_PREFS", prefs);
    restore("XDG_DATA_HOME", xdg);
    restore("HOME", home);
}

} // namespace
