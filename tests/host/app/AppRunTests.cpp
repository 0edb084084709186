/*
 * Checks how the command line is parsed and how a whole run ends. The first test hands argument
 * lists straight to ParseAppOptions. The others go through RunWith, which builds an argv and calls
 * RunApp with an AppComposition, whose callbacks register behaviours, look into the engine and can
 * choose the exit code. Scenes come from a temporary content folder, and results are read from the
 * exit code, the log and the captured output streams.
 */
#include "host/app/AppRun.h"

#include "host/log/Log.h"
#include "tests/support/TempContent.h"

#include <gtest/gtest.h>

using namespace Host;

namespace {

using ContentTest::TempContent;

// Counts its own updates, so a test can compare them with the number of frames it asked for.
struct Spinner : Behaviour {
    int updates = 0;
    void Update() override { ++updates; }
};

// Takes the arguments by value because argv points into these strings, which have to live and stay
// in place until RunApp returns. The program name goes in first: inserting after argv was filled
// could move the strings and leave its pointers dangling.
int RunWith(std::vector<std::string> args, const AppComposition& composition = {}) {
    args.insert(args.begin(), "kestrine");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    return RunApp(static_cast<int>(argv.size()), argv.data(), composition);
}

} // namespace

TEST(AppOptions, ParsesKnownFlagsAndRefusesTheRest) {
    // Flags an app adds to the built-in ones. The first bool says that a value follows, the second
    // that it has to be a number, and the list names flags that cannot be given along with this
    // one. A conflict is listed on one side only, yet it must be found whichever flag comes first.
    const std::vector<AppFlag> extra = {{"--prefs", true, ""},
                                        {"--kit-never-init", false, ""},
                                        {"--kit-init-delay", true, "", true},
                                        {"--size", true, "", false, {"--headless"}},
                                        {"--screenshot", true, "", false, {"--headless", "--kit-never-init"}}};
    struct Case {
        std::vector<std::string> args;
        bool ok;
        const char* error;
    };
    // A value that starts with two dashes counts as a missing value, so "--frames --seed" is
    // refused for lacking one. "-3" is taken as the value and then refused as a number, and a lone
    // "-" is a valid text value.
    const Case cases[] = {
        {{"--headless", "--frames", "10", "--seed", "42", "--scene", "Scenes/A", "--content", "/c"}, true, ""},
        {{"--prefs", "/tmp/p.db", "--kit-never-init"}, true, ""},
        {{"--bogus"}, false, "unknown flag --bogus"},
        {{"--frames"}, false, "flag --frames needs a value"},
        {{"--frames", "-3"}, false, "flag --frames needs a whole number, not \"-3\""},
        {{"--frames", "ten"}, false, "needs a whole number"},
        {{"--seed", "1.5"}, false, "needs a whole number"},
        {{"--prefs"}, false, "flag --prefs needs a value"},
        {{"--kit-init-delay", "1.5"}, true, ""},
        {{"--kit-init-delay", "soon"}, false, "flag --kit-init-delay needs a number, not \"soon\""},
        {{"--kit-init-delay", "-1"}, false, "needs a number"},
        // Values that are missing, empty or another flag.
        {{"--prefs", ""}, false, "flag --prefs needs a value, not \"\""},
        {{"--prefs", "--headless"}, false, "flag --prefs needs a value, not \"--headless\""},
        {{"--screenshot", ""}, false, "flag --screenshot needs a value, not \"\""},
        {{"--scene", "--headless"}, false, "flag --scene needs a value"},
        {{"--frames", "--seed"}, false, "flag --frames needs a value"},
        {{"--prefs", "-"}, true, ""},
        // Numbers are plain decimals.
        {{"--kit-init-delay", "0x10"}, false, "needs a number, not \"0x10\""},
        {{"--kit-init-delay", "1e3"}, false, "needs a number"},
        {{"--kit-init-delay", "inf"}, false, "needs a number"},
        {{"--kit-init-delay", "+2"}, false, "needs a number"},
        {{"--kit-init-delay", "."}, false, "needs a number"},
        {{"--kit-init-delay", "0.25"}, true, ""},
        {{"--kit-init-delay", "3."}, true, ""},
        {{"--frames", "0x10"}, false, "needs a whole number"},
        // Flags that cannot go together name both, in either order.
        {{"--headless", "--size", "640x480"}, false, "flags --size and --headless cannot be given together"},
        {{"--screenshot", "a.png", "--headless"}, false, "flags --screenshot and --headless cannot be given together"},
        {{"--kit-never-init", "--screenshot", "a.png"}, false, "flags --screenshot and --kit-never-init"},
        {{"--size", "640x480", "--screenshot", "a.png"}, true, ""},
    };
    for (const Case& c : cases) {
        // The case is const, while argv needs writable characters, so each case parses its own
        // copy.
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "kestrine");
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        AppOptions options;
        std::string error;
        bool help = false;
        EXPECT_EQ(ParseAppOptions(static_cast<int>(argv.size()), argv.data(), extra, options, error, help), c.ok)
            << args[1] << " " << error;
        // The expected text may be just a part of the message. An empty one is found in any
        // string, so for the cases that parse, the result above is what counts.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }

    // The table shows only whether parsing succeeds; this list checks that each value reaches its
    // option, with an extra flag read back by name through Value.
    std::vector<std::string> args = {"kestrine", "--headless", "--frames", "10",      "--seed",
                                     "42",       "--scene",    "S/A",      "--prefs", "/p"};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    AppOptions options;
    std::string error;
    bool help = false;
    ASSERT_TRUE(ParseAppOptions(static_cast<int>(argv.size()), argv.data(), extra, options, error, help));
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.frames, 10);
    EXPECT_EQ(options.seed, 42u);
    EXPECT_EQ(options.scene, "S/A");
    EXPECT_EQ(options.Value("--prefs"), "/p");
    EXPECT_FALSE(options.Has("--kit-never-init"));
    EXPECT_FALSE(options.content.empty()); // falls back to the environment or the source tree
}

TEST(AppRun, ExitCodesForBadInput) {
    TempContent content;
    content.Write("Scenes/Start.json", R"({"objects": [{"name": "A"}]})");
    // The text breaks off inside the array, so the file is found but cannot be parsed. That
    // separates it from Scenes/Nope, which does not exist.
    content.Write("Scenes/Broken.json", R"({"objects": [)");
    LogCapture log;
    // A bad flag is reported on stderr, while the scene errors further down go to the log, so the
    // two are captured separately.
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunWith({"--bogus"}), AppExitBadInput);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("kestrine: unknown flag --bogus"), std::string::npos);
    EXPECT_EQ(RunWith({"--headless", "--content", content.Root().string() + "/missing"}), AppExitBadInput);
    EXPECT_EQ(RunWith({"--headless", "--content", content.Root().string(), "--scene", "Scenes/Nope"}), AppExitBadInput);
    EXPECT_EQ(RunWith({"--headless", "--content", content.Root().string(), "--scene", "Scenes/Broken"}),
              AppExitBadInput);
    // A scene path that climbs out of the content folder ends as bad input too, even though it
    // spells the name of an existing scene.
    EXPECT_EQ(RunWith({"--headless", "--content", content.Root().string(), "--scene", "../Scenes/Start"}),
              AppExitBadInput);
    EXPECT_TRUE(log.Contains("Scene \"Scenes/Nope\": not found"));
    EXPECT_TRUE(log.Contains("Scene \"Scenes/Broken\": malformed JSON"));

    // The arguments are valid here, so the exit code is the one compose returned: a result other
    // than AppExitOk ends the run and is passed on.
    AppComposition failing;
    failing.compose = [](AppContext&) { return AppExitFailed; };
    EXPECT_EQ(RunWith({"--headless", "--content", content.Root().string()}, failing), AppExitFailed);
}

TEST(AppRun, HeadlessRunsTheSceneAndPrintsTheSummary) {
    TempContent content;
    // No --scene is given below, so this is the scene a run loads by default.
    content.Write("Scenes/Start.json",
                  R"({"objects": [{"name": "A", "behaviours": [{"type": "Spinner"}]}, {"name": "B"}]})");
    // Starts at -1 so that a teardown that was not called cannot be mistaken for a run without
    // updates.
    int updates = -1;
    uint64_t seed = 0;
    AppComposition composition;
    composition.flags = {{"--extra", false, ""}};
    composition.compose = [&](AppContext& context) {
        // The scene names its behaviour by this text, so the type has to be registered in compose
        // for the object to be built with it.
        context.behaviours.Register<Spinner>("Spinner");
        context.engine.AddSummaryProvider([](std::vector<std::string>& lines) { lines.push_back("spinners: 1"); });
        seed = context.engine.Seed();
        return AppExitOk;
    };
    composition.teardown = [&](AppContext& context) {
        // The engine belongs to the run and cannot be reached once RunWith returns, so the count
        // is copied out here.
        updates = context.engine.GetScene().FindFirst<Spinner>()->updates;
    };
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunWith({"--headless", "--frames", "7", "--seed", "9", "--extra", "--content", content.Root().string()},
                      composition),
              AppExitOk);
    const std::string out = testing::internal::GetCapturedStdout();
    // The whole output is compared: the lines of a summary provider come after the two built-in
    // ones, and nothing else may be printed to stdout.
    EXPECT_EQ(out, "frames run: 7\nobjects alive: 2\nspinners: 1\n");
    EXPECT_EQ(updates, 7);
    EXPECT_EQ(seed, 9u);
}
