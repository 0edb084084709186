// Runs the built `kestrine` and checks what a user sees: exit codes and the
// first lines of output.
#include "host/prefs/Prefs.h"
#include "tests/support/TempContent.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

// A run that could not be started keeps code at -1 with no text, a value that equals neither the 0
// nor the 2 the tests expect, so it fails their exit code checks.
struct Result {
    int code = -1;
    std::string out; // stdout and stderr together
};

// The shell parses args, so a caller must quote whatever has to stay one word. The '' in the bad
// input table relies on this: it reaches the program as an empty argument, not as two quote
// characters.
Result RunKestrine(const std::string& args) {
    // A hung run fails the test instead of the suite.
    const std::string command = "timeout 120 " + std::string(KESTRINE_EXECUTABLE) + " " + args + " 2>&1";
    Result result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer{};
    // The loop reads to the end of the output before the pipe is closed, so a talkative run cannot
    // block on a full pipe. Appending by length keeps any zero bytes in the text.
    size_t read = 0;
    while ((read = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.out.append(buffer.data(), read);
    const int status = ::pclose(pipe);
    // Death by a signal is reported the way shells do it, so signal 11 gives 139. When the time
    // limit runs out, timeout itself exits with 124, which no test here takes for a pass.
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

using ContentTest::TempContent;

// Adds up two kinds of error report, log lines tagged [error] and messages that start with the
// program's name. A line holding both marks counts twice. Each search resumes one character past
// the last hit, so a match is not found again.
int CountErrors(const std::string& text) {
    int errors = 0;
    for (size_t at = text.find("[error]"); at != std::string::npos; at = text.find("[error]", at + 1)) ++errors;
    for (size_t at = text.find("kestrine: "); at != std::string::npos; at = text.find("kestrine: ", at + 1)) ++errors;
    return errors;
}

} // namespace

TEST(Executable, HeadlessRunOfTheStartSceneExitsCleanly) {
    const Result result = RunKestrine("--headless --frames 30 --seed 7");
    EXPECT_EQ(result.code, 0) << result.out;
    // The count given to --frames has to come back in the summary, so a run that stops early fails
    // even when its exit code is 0.
    EXPECT_NE(result.out.find("frames run: 30"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("objects alive: "), std::string::npos) << result.out;
}

TEST(Executable, BadInputExitsWithCode2AndOneClearLine) {
    TempContent content;
    // The two files fail at different stages: this one breaks off after a key and cannot be
    // parsed, while the next is valid JSON whose top level is an array instead of an object.
    content.Write("Scenes/Broken.json", R"({"objects": [ {"name": )");
    content.Write("Scenes/Wrong.json", R"([])");
    struct Case {
        std::string args;
        const char* message;
    };
    // Some inputs do double duty or sit close to valid ones. Wrong.json is also passed as an input
    // script, where its first line [] is no time, and 0x10 is a number that strtod would accept as
    // 16 but the flag must refuse.
    const Case cases[] = {
        {"--bogus", "unknown flag --bogus"},
        {"--headless --frames", "flag --frames needs a value"},
        {"--headless --frames many", "needs a whole number"},
        {"--headless --scene Scenes/DoesNotExist", "Scene \"Scenes/DoesNotExist\": not found"},
        {"--headless --scene ../../etc/passwd", "'.' and '..' are not allowed"},
        {"--headless --content " + content.Root().string() + " --scene Scenes/Broken", "malformed JSON"},
        {"--headless --content " + content.Root().string() + " --scene Scenes/Wrong", "expected a JSON object"},
        {"--headless --content " + content.Root().string() + "/nothing-here", "No content folder at"},
        {"--headless --input-script /dev/zero", "/dev/zero: is not a regular file"},
        {"--headless --input-script " + content.Root().string() + "/Scenes", "is a directory"},
        {"--headless --input-script " + content.Root().string() + "/Scenes/Wrong.json", "line 1: expected a time"},
        {"--prefs --headless", "flag --prefs needs a value, not \"--headless\""},
        {"--headless --prefs ''", "flag --prefs needs a value, not \"\""},
        {"--headless --kit-init-delay 0x10", "flag --kit-init-delay needs a number, not \"0x10\""},
    };
    for (const Case& c : cases) {
        const Result result = RunKestrine(c.args);
        // These are EXPECT checks, so one bad case does not hide the rest, and each failure prints
        // the arguments and the full output.
        EXPECT_EQ(result.code, 2) << c.args << "\n" << result.out;
        EXPECT_NE(result.out.find(c.message), std::string::npos) << c.args << "\n" << result.out;
        // Finding the message is not enough: a second report of the same fault, from the log or
        // from the program's own message, brings the count to 2 and fails.
        EXPECT_EQ(CountErrors(result.out), 1) << c.args << "\n" << result.out;
    }
}

namespace {

// The summary of a run: everything from its first summary line on.
std::string Summary(const std::string& out) {
    const size_t at = out.find("frames run: ");
    // Output without a summary gives an empty string, so two such runs would compare equal.
    // Callers have to check for expected content first.
    return at == std::string::npos ? std::string() : out.substr(at);
}

} // namespace

// Everything that draws takes the one seeded source: the same flags replay
// the same walk, to the player's and the walkers' positions; another seed
// another one.
TEST(Executable, TheSameSeedReplaysTheScriptedWalk) {
    const std::string walk =
        "--headless --frames 300 --input-script " + std::string(KESTRINE_CONTENT_DIR) + "/Input/WalkDownTheStreet.txt";
    const Result first = RunKestrine(walk);
    const Result again = RunKestrine(walk);
    ASSERT_EQ(first.code, 0) << first.out;
    ASSERT_EQ(again.code, 0) << again.out;
    // These two checks make the comparisons below mean something, since both positions must be in
    // the first summary before another run is held against it.
    ASSERT_NE(Summary(first.out).find("Player: ended at"), std::string::npos) << first.out;
    ASSERT_NE(Summary(first.out).find("NPCs: "), std::string::npos) << first.out;
    EXPECT_EQ(Summary(first.out), Summary(again.out));
    // The first run was given no --seed flag, so equality here shows that leaving the flag out and
    // passing 0 lead to the same walk.
    EXPECT_EQ(Summary(RunKestrine(walk + " --seed 0").out), Summary(first.out)) << "0 is the default seed";
    EXPECT_NE(Summary(RunKestrine(walk + " --seed 5").out), Summary(first.out)) << "the seed changes nothing";
}

TEST(Executable, AHeadlessWalkLogsItsAnalyticsCallsAndCountsItsSounds) {
    TempContent folder;
    const std::string prefs = (folder.Outside() / "prefs.db").string();
    const std::string log = (folder.Outside() / "analytics.jsonl").string();
    const Result run = RunKestrine("--headless --frames 600 --prefs " + prefs + " --analytics-log " + log +
                                   " --input-script " + std::string(KESTRINE_CONTENT_DIR) + "/Input/WalkForward.txt");
    ASSERT_EQ(run.code, 0) << run.out;
    std::ifstream lines(log);
    int count = 0;
    bool loaded = false;
    // The count rises only after a line has been read, so it equals the number of lines. A log
    // that was never written leaves it at 0, which the check after the loop catches.
    for (std::string line; std::getline(lines, line); ++count) {
        // The size test has to come first, because front() and back() are undefined on an empty
        // string. It also turns down a bare {} record.
        EXPECT_TRUE(line.size() > 2 && line.front() == '{' && line.back() == '}') << line;
        EXPECT_NE(line.find("\"kind\":"), std::string::npos) << line;
        loaded = loaded || line.find("\"application_loaded\"") != std::string::npos;
    }
    EXPECT_GT(count, 0);
    EXPECT_TRUE(loaded) << "start-up reports the loaded application";
    const size_t at = run.out.find("Sound: ");
    ASSERT_NE(at, std::string::npos) << run.out;
    // Cuts out the one summary line, so the checks below cannot match text elsewhere in the
    // output. If no newline follows, the oversized length makes substr stop at the end of the
    // text.
    const std::string sound = run.out.substr(at, run.out.find('\n', at) - at);
    EXPECT_EQ(sound.find("Sound: 0 events"), std::string::npos) << sound;
    EXPECT_NE(sound.find(" distinct ("), std::string::npos) << sound;
    EXPECT_NE(sound.find("player_footstep "), std::string::npos) << sound;
    EXPECT_NE(sound.find("; music on"), std::string::npos) << sound;
}

TEST(Executable, SigtermEndsTheRunAndSavesThePlayTime) {
    TempContent folder;
    const std::string prefs = (folder.Outside() / "prefs.db").string();
    // The game writes to a file and not straight into the pipe, because the shell loop has to
    // search the output for the start-up line while the game is still running.
    const std::string log = (folder.Outside() / "run.log").string();
    // TERM comes a second after start-up is done, not at a fixed time: under
    // the sanitizers on a loaded machine start-up alone can take seconds.
    const std::string command = "sh -c '" + std::string(KESTRINE_EXECUTABLE) +
                                " --headless --frames 100000000 --prefs " + prefs + " >" + log +
                                " 2>&1 & pid=$!; for i in $(seq 1200); do grep -q \"Start-up: done\" " + log +
                                " && break; kill -0 $pid || break; sleep 0.1; done; sleep 1; kill -TERM $pid; "
                                "wait $pid; status=$?; cat " +
                                log + "; exit $status'";
    // The single quotes leave $!, $pid and $? to the inner shell. It polls up to 1200 times at 0.1
    // s, about two minutes, and stops early if the game has died. After TERM it waits for the
    // game, prints the log into this pipe and exits with the game's own status.
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    std::array<char, 4096> buffer{};
    size_t read = 0;
    while ((read = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), read);
    const int status = ::pclose(pipe);
    // A game that did not handle TERM would make wait return 128 + 15 = 143, so a 0 here means it
    // shut down in its own way.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    EXPECT_NE(out.find("frames run: "), std::string::npos) << out;
    // The quit hook saved the analytics record, play time and all.
    EXPECT_NE(Host::Prefs::Open(prefs)->GetString("PlayerData_AnalyticsPlayerData").find("TotalGameTime"),
              std::string::npos);
}
