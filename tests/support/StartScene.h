// Runs the start scene through the game's own composition (as the
// executable does, with a throwaway prefs file) and hands the running
// app (engine, resources, options) to `play` once the player is in the world and the camera has
// settled. `extraArgs` are more command-line flags, e.g. {"--seed", "3"}.
#pragma once

#include "app/GameComposition.h"
#include "characters/player/PlayerComps.h"
#include "core/runner/ServiceLocator.h"
#include "core/startup/EnterPoint.h"
#include "host/ecs/World.h"
#include "host/scene/Engine.h"
#include "host/ui/Screen.h"
#include "tests/support/TempContent.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Kestrine::Testing {

inline constexpr int kMaxStartFrames = 600;

inline void WithStartScene(const std::function<void(Host::AppContext&)>& play,
                           const std::vector<std::string>& extraArgs = {}) {
    const ContentTest::TempContent folder; // the prefs file and its journal go with it
    const std::string prefs = (folder.Outside() / "prefs.db").string();
    Host::Screen::Reset();
    Host::AppComposition composition = GameComposition();
    bool played = false;
    composition.runWindowed = [&](Host::AppContext& app) {
        // Jobs seen done in the same frame in every run, as a headless run
        // does: one seed, one run.
        app.engine.LockJobSteps();
        Host::Ecs::World* world = nullptr;
        for (int i = 0; i < kMaxStartFrames; ++i) {
            app.engine.RunFrame(Host::Engine::kDefaultHeadlessDelta);
            if (ServiceLocator::TryGet(world) && world && world->IsAlive() &&
                !world->GetPool<PlayerComp>().GetEntities().empty())
                break;
        }
        // A few frames more for the gameplay window and the camera to settle.
        for (int i = 0; i < 30; ++i) app.engine.RunFrame(Host::Engine::kDefaultHeadlessDelta);
        play(app);
        played = true;
        return static_cast<int>(Host::AppExitOk);
    };
    std::vector<std::string> args = {"start_scene_test", "--prefs", prefs, "--content", KESTRINE_CONTENT_DIR};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    EXPECT_EQ(Host::RunApp(static_cast<int>(argv.size()), argv.data(), composition), Host::AppExitOk);
    Host::Screen::Reset();
    EXPECT_TRUE(played) << "the start scene did not run";
}

} // namespace Kestrine::Testing
