// The run of the `kestrine` executable, apart from what the game composes
// into it:
//
//   kestrine [--headless] [--frames N] [--seed N] [--scene PATH] [--content DIR]
//            [flags the composition adds]
//
// - loads the scene (default "Scenes/Start") from the content root (default
//   $KESTRINE_CONTENT, else the source tree's content/) and runs it;
// - --headless --frames N runs N frames at a fixed delta and exits 0,
//   printing a summary: frames run, objects alive, and the lines facilities
//   add with Engine::AddSummaryProvider;
// - without --headless: a windowed backend runs it once one is composed in
//   (AppComposition::runWindowed); until then it runs headless and says so;
// - SIGTERM ends the run after the current frame, through the same shutdown
//   (quit hooks, teardown) as a finished run or a closed window;
// - exit codes: 0 done; 2 bad flags, missing content, a bad scene path or a
//   malformed scene, a bad input file the composition reads (one clear error
//   line each); 1 the composition failed.
// - a flag value may not be empty nor start with "--"; numbers are plain
//   decimals; flags that cannot go together are refused naming both.
//
// The game's composition (services, behaviour registration, stages, its own
// flags) comes in through AppComposition, so this file knows nothing of the
// game; the executable's main is one line:
//     return Host::RunApp(argc, argv, Kestrine::GameComposition());
#pragma once

#include "host/content/Resources.h"
#include "host/scene/Engine.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Host {

inline constexpr const char* kDefaultStartScene = "Scenes/Start";
inline constexpr int64_t kDefaultHeadlessFrames = 600;

enum AppExitCode { AppExitOk = 0, AppExitFailed = 1, AppExitBadInput = 2 };

// A flag the composition adds: "--prefs" with a value, "--kit-never-init"
// without; a numeric one must be a non-negative decimal number ("2", "0.5").
// `conflicts`: flags it cannot be given with ("--headless").
struct AppFlag {
    std::string name;
    bool takesValue = false;
    std::string help;
    bool numeric = false;
    std::vector<std::string> conflicts = {};
};

struct AppOptions {
    bool headless = false;
    int64_t frames = kDefaultHeadlessFrames;
    bool framesGiven = false; // --frames was on the command line (a window then stops too)
    uint64_t seed = 0;
    std::string scene = kDefaultStartScene;
    std::string content;
    // Composition flags given: name -> value ("" for flags without one).
    std::map<std::string, std::string> extra;

    bool Has(const std::string& flag) const { return extra.count(flag) > 0; }
    std::string Value(const std::string& flag, const std::string& fallback = {}) const;
    double Number(const std::string& flag, double fallback = 0.0) const;
};

// False with a one-line `error` for an unknown flag, a missing value or a
// value that is not a number where one is needed. --help sets `help`.
[[nodiscard]] bool ParseAppOptions(int argc, char** argv, const std::vector<AppFlag>& extraFlags, AppOptions& options,
                                   std::string& error, bool& help);
std::string AppUsage(const std::vector<AppFlag>& extraFlags);

struct AppContext {
    const AppOptions& options;
    Engine& engine;
    BehaviourRegistry& behaviours;
    Resources& resources;
};

struct AppComposition {
    std::vector<AppFlag> flags;
    // Before the scene loads: register behaviours, stages, services.
    // AppExitOk goes on; AppExitBadInput (bad input the flags named) or
    // AppExitFailed stops the run with that code, after logging why.
    std::function<AppExitCode(AppContext&)> compose;
    // After the run, before the engine shuts down.
    std::function<void(AppContext&)> teardown;
    // A windowed loop; runs the engine until it quits. Empty: headless only.
    std::function<int(AppContext&)> runWindowed;
    // Whether a headless run still draws (a picture was asked for): then
    // runWindowed runs it, and the summary is printed after it.
    std::function<bool(const AppOptions&)> drawsWhenHeadless;
};

int RunApp(int argc, char** argv, const AppComposition& composition);

} // namespace Host
