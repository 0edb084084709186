/*
 * Extends an AppComposition with flags, a compose step and a windowed run that share one
 * RenderStage. The compose step must run before the windowed run, because it installs the stage
 * into the engine that Run later draws from. Both closures hold the stage by shared pointer, so it
 * lives as long as either of them.
 */
#include "host/desktop/DesktopComposition.h"

#include "host/app/AppRun.h"
#include "host/desktop/Desktop.h"
#include "host/log/Log.h"
#include "host/render/RegisterRender.h"
#include "host/render/RenderStage.h"

#include <iostream>
#include <memory>

namespace Host::Desktop {

void AddToComposition(AppComposition& composition) {
    auto stage = std::make_shared<RenderStage>();
    // A headless run with a picture asked for draws it, at the default size,
    // and prints its summary too; a size alone there would be ignored.
    composition.flags.push_back(
        {"--screenshot", true, "render offscreen and write the last frame to this PNG file", false, {}});
    composition.flags.push_back(
        {"--size", true, "picture or window size, WIDTHxHEIGHT (1280x720)", false, {"--headless"}});
    composition.drawsWhenHeadless = [](const AppOptions& options) { return options.Has("--screenshot"); };
    // Copied before it is replaced, so the new step can call the old one; a compose set after this
    // call would drop the stage's installation.
    auto compose = composition.compose;
    composition.compose = [compose, stage](AppContext& app) {
        if (compose)
            if (const AppExitCode composed = compose(app); composed != AppExitOk) return composed;
        RegisterRenderBehaviours(app.behaviours);
        stage->Install(app.engine);
        return AppExitOk;
    };
    composition.runWindowed = [stage](AppContext& app) {
        Options options;
        options.screenshotPath = app.options.Value("--screenshot");
        // The app's frame count is passed on only when the user gave it; otherwise -1 lets Run
        // choose: no limit in a window, 60 for a screenshot.
        options.frames = app.options.framesGiven ? app.options.frames : -1;
        if (app.options.Has("--size")) {
            // The one flag parser for sizes is Desktop's; reuse it.
            std::string flag = "--size", value = app.options.Value("--size"), error;
            // ParseOptions skips the first entry as the program name, so the flag is put there
            // twice.
            char* argv[] = {flag.data(), flag.data(), value.data()};
            if (!ParseOptions(3, argv, options, error)) {
                Log::Error(error);
                return static_cast<int>(AppExitBadInput);
            }
        }
        // A screenshot goes on without a display, since it can render offscreen.
        if (options.screenshotPath.empty() && !HasDisplay()) {
            Log::Info("No display found: running headless for " + std::to_string(app.options.frames) + " frames");
            app.engine.SetHeadless(true);
            app.engine.RunHeadless(app.options.frames, Engine::kDefaultHeadlessDelta);
            for (const std::string& line : app.engine.Summary()) std::cout << line << "\n";
            return static_cast<int>(AppExitOk);
        }
        const int code = Run(app.engine, *stage, options);
        return code == 0 ? static_cast<int>(AppExitOk) : static_cast<int>(AppExitFailed);
    };
}

} // namespace Host::Desktop
