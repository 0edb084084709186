// Runs the start scene through the game's own composition on an offscreen
// context: start-up runs, a warm-up lets the gameplay window show and the
// voxel objects mesh, then `body` gets the engine, a ready renderer and a
// bound target of the given size. The game's start-up runs once per process
// (its saved-record classes register once), so call this once per program.
// `extraArgs` are more command-line flags, e.g. {"--input-script", file}.
#pragma once

#include "app/GameComposition.h"
#include "core/startup/EnterPoint.h"
#include "host/desktop/GlRenderer.h"
#include "host/desktop/OffscreenContext.h"
#include "host/desktop/RenderTarget.h"
#include "host/scene/Engine.h"
#include "host/ui/Screen.h"
#include "tests/support/TempContent.h"

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Kestrine::Testing {

enum class OffscreenRun { Ran, NoOpenGl, DidNotRun };

inline OffscreenRun WithOffscreenStartScene(
    int width, int height, int warmUpFrames,
    const std::function<void(Host::Engine&, Host::Desktop::GlRenderer&, Host::Desktop::RenderTarget&)>& body,
    const std::vector<std::string>& extraArgs = {}) {
    using namespace Host;
    auto context = Desktop::OffscreenContext::Create();
    if (!context) return OffscreenRun::NoOpenGl;
    const ContentTest::TempContent folder; // the prefs file and its journal go with it
    const std::string prefs = (folder.Outside() / "prefs.db").string();
    AppComposition composition = GameComposition();
    bool ran = false;
    composition.runWindowed = [&](AppContext& app) {
        Desktop::GlRenderer renderer;
        if (!renderer.Initialize()) return static_cast<int>(AppExitFailed);
        Desktop::RenderTarget target(width, height);
        Screen::SetSize(width, height);
        app.engine.LockJobSteps(); // as a headless run: one seed, one run
        for (int i = 0; i < warmUpFrames; ++i) app.engine.RunFrame(Engine::kDefaultHeadlessDelta);
        target.Bind();
        body(app.engine, renderer, target);
        ran = true;
        return static_cast<int>(AppExitOk);
    };
    std::vector<std::string> args = {"offscreen-start-scene", "--prefs", prefs};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    RunApp(static_cast<int>(argv.size()), argv.data(), composition);
    Screen::Reset();
    return ran ? OffscreenRun::Ran : OffscreenRun::DidNotRun;
}

} // namespace Kestrine::Testing
