/*
 * Tests ReadInputFile, which returns a file's text or, on failure, nothing and a reason in the
 * error string. The fixture supplies a temporary folder where the tests build one file for each
 * kind of trouble. Size and file type are part of the check, so an oversized or special file is
 * refused with its own message.
 */
#include "host/io/InputFile.h"

#include "tests/support/TempContent.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class InputFileTest : public ::testing::Test {
protected:
    fs::path At(const std::string& name) const { return _content.Outside() / name; }
    ContentTest::TempContent _content;
};

} // namespace

TEST_F(InputFileTest, ReadsRegularFilesAndRefusesEverythingElseWithTheReason) {
    std::ofstream(At("small.txt"), std::ios::binary) << "hello";
    std::ofstream(At("empty.txt"), std::ios::binary);
    // One byte over the limit of 100 passed below.
    std::ofstream(At("big.txt"), std::ios::binary) << std::string(101, 'x');
    fs::create_directory(At("folder"));
    fs::create_symlink(At("loop"), At("loop")); // a link to itself
    ASSERT_EQ(::mkfifo(At("fifo").c_str(), 0600), 0);

    // A null text marks a refusal, which keeps it apart from the empty file: that one must succeed
    // and give "".
    struct Case {
        fs::path file;
        const char* text;  // null: refused
        const char* error; // part of the reason
    };
    const Case cases[] = {
        {At("small.txt"), "hello", ""},
        {At("empty.txt"), "", ""},
        {At("missing.txt"), nullptr, "No such file or directory"},
        {At("small.txt/below"), nullptr, "Not a directory"},
        {At("loop"), nullptr, "Too many levels of symbolic links"},
        {At("folder"), nullptr, "is a directory"},
        {At("fifo"), nullptr, "is not a regular file"}, // and the open does not wait for a writer
        {"/dev/zero", nullptr, "is not a regular file"},
        {At("big.txt"), nullptr, "is larger than 100 bytes"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto text = Host::ReadInputFile(c.file, error, 100);
        if (c.text) {
            // This asks whether there is a result, not whether it has characters, so the empty
            // file passes.
            ASSERT_TRUE(text) << c.file << ": " << error;
            EXPECT_EQ(*text, c.text);
        } else {
            EXPECT_FALSE(text) << c.file;
            EXPECT_NE(error.find(c.error), std::string::npos) << c.file << ": " << error;
        }
    }
}

TEST_F(InputFileTest, TheDefaultLimitIsTheContentLimitAndCostsNothingToCheck) {
    const fs::path sparse = At("sparse.bin");
    std::ofstream(sparse, std::ios::binary);
    // One byte past the limit is enough to be refused. The message gives this limit in MB, while
    // the limit of 100 above is given in bytes.
    fs::resize_file(sparse, Host::kMaxInputFileBytes + 1); // sparse: no disk, no memory
    std::string error;
    EXPECT_FALSE(Host::ReadInputFile(sparse, error));
    EXPECT_EQ(error, "is larger than 64 MB");
}

TEST_F(InputFileTest, APermissionErrorSaysSo) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    std::ofstream(At("locked.txt"), std::ios::binary) << "secret";
    // The file exists but cannot be opened, so the reason must differ from that of a missing file.
    fs::permissions(At("locked.txt"), fs::perms::none);
    std::string error;
    EXPECT_FALSE(Host::ReadInputFile(At("locked.txt"), error));
    EXPECT_EQ(error, "Permission denied");
}
