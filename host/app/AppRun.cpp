/*
 * Runs the program once, from command line to exit code. RunApp parses the arguments into an
 * AppOptions, builds the engine, registry and resources on its own stack, and lends them to the
 * composition's callbacks through an AppContext. Control then goes through compose, scene load,
 * run loop, teardown and shutdown, with early returns when a step before the loop fails. A
 * termination signal reaches the engine only through a global flag that an input stage polls. The
 * parser stores composition flags as text, which AppOptions converts when asked.
 */
#include "host/app/AppRun.h"

#include "host/log/Log.h"

#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string_view>

namespace Host {

namespace {

// SIGTERM asks the run to end after the current frame, so the quit hooks
// (the play time among them) run as at any other quit.
volatile std::sig_atomic_t g_terminate = 0;
extern "C" void OnTerminate(int) { g_terminate = 1; }

// Digits with an optional fraction: no sign, exponent, hex or "inf".
bool ParseDecimal(const std::string& text, double& out) {
    // from_chars alone would also take "-1", "1e5" or "inf", so the characters are checked first.
    // "2", ".5" and "5." pass; "1.2.3" fails at its second point and "." for want of a digit.
    size_t digits = 0, point = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.' && point == 0)
            ++point;
        else
            return false;
    }
    if (digits == 0) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(out);
}

bool ParseUnsigned(std::string_view text, uint64_t& out) {
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The end check refuses "12x", where parsing stops at the x, and the error check refuses
    // 18446744073709551616, one past the largest uint64_t.
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

// A flag given without a value yields "", not the fallback, because its key is present.
std::string AppOptions::Value(const std::string& flag, const std::string& fallback) const {
    auto it = extra.find(flag);
    return it == extra.end() ? fallback : it->second;
}

double AppOptions::Number(const std::string& flag, double fallback) const {
    auto it = extra.find(flag);
    double value = fallback;
    if (it == extra.end() || !ParseDecimal(it->second, value)) return fallback;
    return value;
}

std::string AppUsage(const std::vector<AppFlag>& extraFlags) {
    std::string usage = "usage: kestrine [--headless] [--frames N] [--seed N] [--scene PATH] [--content DIR]";
    for (const AppFlag& flag : extraFlags) usage += " [" + flag.name + (flag.takesValue ? " VALUE]" : "]");
    return usage;
}

bool ParseAppOptions(int argc, char** argv, const std::vector<AppFlag>& extraFlags, AppOptions& options,
                     std::string& error, bool& help) {
    help = false;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        // Takes the next argument and moves i onto it, so the loop's own ++i then steps past it.
        const auto value = [&](std::string& into) {
            if (i + 1 >= argc) {
                error = "flag " + flag + " needs a value";
                return false;
            }
            const std::string given = argv[i + 1];
            // "--prefs --headless" means a forgotten value, not a store called "--headless".
            if (given.empty() || given.starts_with("--")) {
                error = "flag " + flag + " needs a value, not \"" + given + "\"";
                return false;
            }
            into = given;
            ++i;
            return true;
        };
        std::string text;
        if (flag == "--help" || flag == "-h") {
            // Parsing goes on after this, so a bad flag later in the line still ends in an error
            // rather than the usage text.
            help = true;
        } else if (flag == "--headless") {
            options.headless = true;
        } else if (flag == "--frames" || flag == "--seed") {
            if (!value(text)) return false;
            uint64_t number = 0;
            // A seed may use all 64 bits, but frames are signed: 9223372036854775808 would turn
            // negative in the cast below, so only --frames refuses it.
            if (!ParseUnsigned(text, number) || (flag == "--frames" && number > uint64_t(INT64_MAX))) {
                error = "flag " + flag + " needs a whole number, not \"" + text + "\"";
                return false;
            }
            if (flag == "--frames") {
                options.frames = static_cast<int64_t>(number);
                options.framesGiven = true;
            } else {
                options.seed = number;
            }
        } else if (flag == "--scene") {
            if (!value(options.scene)) return false;
        } else if (flag == "--content") {
            if (!value(options.content)) return false;
        } else {
            const AppFlag* known = nullptr;
            for (const AppFlag& extraFlag : extraFlags)
                if (extraFlag.name == flag) known = &extraFlag;
            if (!known) {
                error = "unknown flag " + flag;
                return false;
            }
            if (known->takesValue) {
                if (!value(text)) return false;
                double number = 0.0;
                // Checked here so that a bad number fails at startup; the number is dropped and
                // the text kept, which AppOptions::Number parses again.
                if (known->numeric && !ParseDecimal(text, number)) {
                    error = "flag " + flag + " needs a number, not \"" + text + "\"";
                    return false;
                }
            }
            options.extra[flag] = text;
        }
    }
    const auto given = [&](const std::string& name) {
        return name == "--headless" ? options.headless : options.Has(name);
    };
    // Runs after the whole command line is read, so the order of the flags does not matter, and a
    // conflict listed by either flag is enough.
    for (const AppFlag& extraFlag : extraFlags) {
        if (!options.Has(extraFlag.name)) continue;
        for (const std::string& other : extraFlag.conflicts) {
            if (!given(other)) continue;
            error = "flags " + extraFlag.name + " and " + other + " cannot be given together";
            return false;
        }
    }
    if (options.content.empty()) {
        // A variable set to nothing counts as unset.
        const char* env = std::getenv("KESTRINE_CONTENT");
        options.content = env && *env ? env : KESTRINE_CONTENT_DIR;
    }
    return true;
}

int RunApp(int argc, char** argv, const AppComposition& composition) {
    AppOptions options;
    std::string error;
    bool help = false;
    if (!ParseAppOptions(argc, argv, composition.flags, options, error, help)) {
        std::cerr << "kestrine: " << error << "\n" << AppUsage(composition.flags) << "\n";
        return AppExitBadInput;
    }
    if (help) {
        std::cout << AppUsage(composition.flags) << "\n";
        return AppExitOk;
    }

    ContentRoot root(options.content);
    if (!root.Exists()) {
        Log::Error("No content folder at " + options.content);
        return AppExitBadInput;
    }

    Engine engine;
    engine.SetHeadless(true);
    engine.SetSeed(options.seed);
    // Cleared before the handler is installed, so a signal from an earlier RunApp in the same
    // process cannot end this run.
    g_terminate = 0;
    std::signal(SIGTERM, OnTerminate);
    engine.AddStage(FramePhase::Input, "termination", [](Engine& e) {
        if (g_terminate) e.RequestQuit();
    });
    BehaviourRegistry behaviours;
    Resources resources(engine.GetScene(), root, behaviours);
    AppContext context{options, engine, behaviours, resources};

    if (composition.compose) {
        // When compose fails, teardown is not called; once it has succeeded, both the failed load
        // below and the normal end call it.
        if (const AppExitCode composed = composition.compose(context); composed != AppExitOk) {
            engine.Shutdown();
            return composed;
        }
    }

    const auto loaded = resources.LoadScene(options.scene);
    if (!loaded.ok) {
        Log::Error(loaded.error);
        if (composition.teardown) composition.teardown(context);
        engine.Shutdown();
        return AppExitBadInput;
    }

    int code = AppExitOk;
    // With --headless and a request to draw, the windowed loop runs and the summary follows; a
    // plain windowed run prints none. With no runWindowed, both cases fall to the headless loop.
    const bool draws = options.headless && composition.drawsWhenHeadless && composition.drawsWhenHeadless(options);
    if ((!options.headless || draws) && composition.runWindowed) {
        engine.SetHeadless(false);
        code = composition.runWindowed(context);
        if (draws)
            for (const std::string& line : engine.Summary()) std::cout << line << "\n";
    } else {
        if (!options.headless) Log::Info("No window in this build yet; running headless");
        engine.RunHeadless(options.frames, Engine::kDefaultHeadlessDelta);
        for (const std::string& line : engine.Summary()) std::cout << line << "\n";
    }
    if (composition.teardown) composition.teardown(context);
    engine.Shutdown();
    return code;
}

} // namespace Host
