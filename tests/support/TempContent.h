// A content root in a fresh temporary folder, removed afterwards; shared by
// the tests that need content files on disk.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

namespace ContentTest {

class TempContent {
public:
    TempContent() {
        static std::atomic<int> counter{0};
        _base = std::filesystem::temp_directory_path() /
                ("kestrine-content-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(_base);
        std::filesystem::create_directories(_base / "content");
    }
    ~TempContent() {
        std::error_code error;
        std::filesystem::remove_all(_base, error);
    }
    std::filesystem::path Root() const { return _base / "content"; }
    std::filesystem::path Outside() const { return _base; }

    void Write(const std::string& relative, const std::string& text) const { WriteAt(Root() / relative, text); }
    static void WriteAt(const std::filesystem::path& file, const std::string& text) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

private:
    std::filesystem::path _base;
};

} // namespace ContentTest
