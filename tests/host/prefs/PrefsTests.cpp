#include "host/prefs/Prefs.h"

#include "host/log/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class PrefsTest : public testing::Test {
protected:
    void SetUp() override {
        _folder = fs::temp_directory_path() / ("kestrine-prefs-" + std::to_string(::getpid()) + "-" +
                                               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(_folder);
    }
    void TearDown() override { fs::remove_all(_folder); }
    std::string DbPath() const { return (_folder / "sub" / "prefs.db").string(); }

    fs::path _folder;
};

TEST_F(PrefsTest, StoresReplacesAndReportsKeys) {
    auto store = Host::Prefs::Open(DbPath());
    ASSERT_TRUE(store->IsPersistent());
    EXPECT_FALSE(store->HasKey("a"));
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
    const std::string key = "x'); DROP TABLE prefs; --";
    const std::string value = std::string("quote ' \" nul \0 end", 19) + " \xC3\xA9";
    ASSERT_TRUE(store->SetString(key, value));
    ASSERT_TRUE(store->SetString("other", "kept"));
    EXPECT_EQ(store->GetString(key), value);
    EXPECT_EQ(store->GetString("other"), "kept");
    EXPECT_FALSE(store->HasKey("x"));
}

TEST_F(PrefsTest, WritesSurviveReopenAndACrashRightAfterTheWrite) {
    {
        auto store = Host::Prefs::Open(DbPath());
        ASSERT_TRUE(store->SetString("kept", "1"));
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto store = Host::Prefs::Open(DbPath());
        const bool ok = store->SetString("crash", "saved before the crash");
        std::_Exit(ok ? 0 : 3); // no destructors, no close: like a crash
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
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
        std::FILE* f = std::fopen(blocker.c_str(), "w");
        std::fclose(f);
    }
    Host::LogCapture log;
    auto store = Host::Prefs::Open((blocker / "prefs.db").string()); // a file where a folder must be
    EXPECT_FALSE(store->IsPersistent());
    EXPECT_TRUE(log.Contains("Cannot open the key-value store at"));
    ASSERT_TRUE(store->SetString("k", "v"));
    EXPECT_EQ(store->GetString("k"), "v");
}

TEST_F(PrefsTest, PathComesFromFlagThenEnvironmentThenXdgThenHome) {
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
    const auto prefs = keep("KESTRINE_PREFS"), xdg = keep("XDG_DATA_HOME"), home = keep("HOME");

    ::setenv("HOME", "/home/tester", 1);
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("KESTRINE_PREFS");
    EXPECT_EQ(Host::Prefs::ResolvePath(), "/home/tester/.local/share/kestrine/prefs.db");
    ::setenv("XDG_DATA_HOME", "/data", 1);
    EXPECT_EQ(Host::Prefs::ResolvePath(), "/data/kestrine/prefs.db");
    ::setenv("KESTRINE_PREFS", "/env/p.db", 1);
    EXPECT_EQ(Host::Prefs::ResolvePath(), "/env/p.db");
    Host::Prefs::SetPathOverride("/flag/p.db");
    EXPECT_EQ(Host::Prefs::ResolvePath(), "/flag/p.db");
    Host::Prefs::SetPathOverride("");

    restore("KESTRINE_PREFS", prefs);
    restore("XDG_DATA_HOME", xdg);
    restore("HOME", home);
}

} // namespace
