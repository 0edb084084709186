// The flow screens in the game's own composition: a game over raised on the
// start scene opens the game-over screen, and Continue re-makes the player
// at the spawn point of his fate, with play back at the base time scale.
#include "characters/player/PlayerComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/data/PlayerService.h"
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "core/runner/ServiceLocator.h"
#include "host/scene/SceneObject.h"
#include "host/ui/UIDriver.h"
#include "tests/support/StartScene.h"
#include "ui/UIWindowsProvider.h"
#include "ui/windows/GameOverScreenUIWindow.h"
#include "ui/windows/GamePlayUIWindow.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Kestrine;

// Plays a whole death or arrest in the running start scene: a game over is raised on the bus,
// frames run until the screen is up, Continue is clicked, and the remade player is measured
// against his spawn point. The two helpers look objects up in the world through their components,
// and both return null when nothing matches. The player is looked up only after the respawn, in
// each pass anew, because he is made again.
Host::SceneObject* PlayerObject(Host::Ecs::World& world) {
    auto& objects = world.GetPool<GameObjectComp>();
    for (auto e : world.GetFilter<Host::Ecs::Inc<PlayerComp, GameObjectComp>>()) return objects.Get(e).Transform.Get();
    return nullptr;
}

// Goes by the name of the scene object, and passes over entities whose object is gone.
Host::SceneObject* SpawnPoint(Host::Ecs::World& world, const std::string& name) {
    auto& objects = world.GetPool<GameObjectComp>();
    for (auto e : world.GetFilter<Host::Ecs::Inc<PlayerSpawnPointComp, GameObjectComp>>())
        if (Host::SceneObject* object = objects.Get(e).Transform.Get(); object && object->Name() == name) return object;
    return nullptr;
}

TEST(FlowLiveTest, ContinueAfterAGameOverRemakesThePlayerAtTheSpawnPointOfHisFate) {
    Kestrine::Testing::WithStartScene([](Host::AppContext& app) {
        // Steps the engine by its fixed headless delta, dropping any fraction of a frame.
        auto run = [&](double seconds) {
            for (int i = 0; i < static_cast<int>(seconds / Host::Engine::kDefaultHeadlessDelta); ++i)
                app.engine.RunFrame(Host::Engine::kDefaultHeadlessDelta);
        };
        EventBus* bus = ServiceLocator::Get<EventBus>();
        Host::Ecs::World& world = *ServiceLocator::Get<Host::Ecs::World>();
        UIWindowsProvider* provider = ServiceLocator::Get<UIWindowsProvider>();
        PlayerService* player = ServiceLocator::Get<PlayerService>();
        ASSERT_NE(provider->windowsHolderTransform.Get(), nullptr);
        const std::string windows = provider->windowsHolderTransform.Get()->Object().Path();
        Host::UIDriver driver(app.engine.GetScene());

        for (bool wasted : {true, false}) {
            SCOPED_TRACE(wasted ? "wasted" : "busted");
            // Delivered during the frames that follow, hence the half second before looking for
            // the screen.
            bus->NewEventSingleton<GameOverEvent>().Wasted = wasted;
            run(0.5);
            GameOverScreenUIWindow* screen = nullptr;
            ASSERT_TRUE(provider->TryGetShowingWindow(screen));
            GamePlayUIWindow* gameplay = nullptr;
            EXPECT_FALSE(provider->TryGetShowingWindow(gameplay));
            EXPECT_TRUE(driver.IsActive(
                windows + (wasted ? "/GameOverScreenUIWindow/Wasted" : "/GameOverScreenUIWindow/Busted")));

            ASSERT_TRUE(driver.Click(windows + "/GameOverScreenUIWindow/Buttons/Continue"));
            // The local kit may show its interstitial first, for a second and a half.
            for (int i = 0; i < 10 && !provider->TryGetShowingWindow(gameplay); ++i) run(0.5);
            run(1.0);
            EXPECT_TRUE(provider->TryGetShowingWindow(gameplay));
            EXPECT_FALSE(provider->TryGetShowingWindow(screen));
            Host::SceneObject* spawn = SpawnPoint(world, wasted ? "Hospital" : "Police Station");
            Host::SceneObject* remade = PlayerObject(world);
            ASSERT_NE(spawn, nullptr);
            ASSERT_NE(remade, nullptr);
            const Host::Vector3 offset = remade->GetTransform().Position() - spawn->GetTransform().Position();
            // Measured on the ground plane only: a difference in height between the player and the
            // point doesn't count.
            EXPECT_LT(std::sqrt(offset.x * offset.x + offset.z * offset.z), 2.0f);
            // Compared with the player's own base scale, not with 1.
            EXPECT_FLOAT_EQ(app.engine.GetTime().TimeScale(), player->baseTimeScale);
        }
    });
}

} // namespace
