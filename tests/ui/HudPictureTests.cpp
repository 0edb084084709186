// The HUD and the game-over screen drawn offscreen over the start scene, in
// the states the game reaches: on foot with the battle panel; driving while
// wanted, with the leave-car button and the stars; killed, with the WASTED
// banner over no HUD. The state is set through the world and the events,
// as the car and combat systems would; each panel has a colour of its own.
// With KESTRINE_KEEP_PNG set the pictures are kept in the temporary folder
// (kestrine-offscreen-hud-battle.png, kestrine-offscreen-hud-car.png,
// kestrine-offscreen-game-over.png)
// for a person to look at.
#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "core/runner/ServiceLocator.h"
#include "host/desktop/Image.h"
#include "host/desktop/UiDrawBuilder.h"
#include "host/render/RenderStage.h"
#include "host/ui/UIDrawList.h"
#include "tests/support/OffscreenStartScene.h"
#include "vehicles/wanted/WantedComps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace Host;
using namespace Kestrine;

constexpr int kWidth = 1280, kHeight = 720;
const Color kBattle{0.95f, 0.45f, 0.05f, 1}, kLeaveCar{0.05f, 0.8f, 0.6f, 1}, kStar{1.0f, 0.85f, 0.0f, 1},
    kWasted{0.8f, 0.0f, 0.1f, 1}, kHud{0.1f, 0.13f, 0.22f, 1};

TEST(HudPicture, EachStateShowsItsPanelsColours) {
    const auto run = Kestrine::Testing::WithOffscreenStartScene(
        kWidth, kHeight, 180, [](Engine& engine, Desktop::GlRenderer& renderer, Desktop::RenderTarget& target) {
            RenderStage stage;
            stage.SetViewport(kWidth, kHeight);
            stage.SetDrawing(true);
            auto picture = [&](const char* file) {
                stage.Run(engine.GetScene(), 0.0f);
                DrawList& list = stage.Frame();
                Desktop::AppendUi(UIDrawList::Collect(engine.GetScene()), kWidth, kHeight, list);
                renderer.Draw(list, kWidth, kHeight);
                renderer.Finish();
                Desktop::Image image = target.Read();
                if (std::getenv("KESTRINE_KEEP_PNG"))
                    Desktop::WritePng(
                        (std::filesystem::temp_directory_path() / (std::string("kestrine-offscreen-") + file)).string(),
                        image);
                return image;
            };
            auto run = [&](double seconds) {
                for (int i = 0; i < static_cast<int>(seconds / Engine::kDefaultHeadlessDelta); ++i)
                    engine.RunFrame(Engine::kDefaultHeadlessDelta);
            };
            Ecs::World& world = *ServiceLocator::Get<Ecs::World>();
            EventBus& bus = *ServiceLocator::Get<EventBus>();
            auto& players = world.GetFilter<Ecs::Inc<PlayerComp>>();
            ASSERT_GT(players.GetEntitiesCount(), 0);
            const Ecs::Entity player = *players.begin();

            const Desktop::Image battle = picture("hud-battle.png");
            EXPECT_GT(battle.CountNear(kBattle, 4), 5000);
            EXPECT_LT(battle.CountNear(kLeaveCar, 4), 300);

            world.GetPool<InCarComp>().Add(player);
            auto& wanted = world.GetPool<WantedComp>().Add(player);
            wanted.Score = 300; // two stars in the demo's tables; the wanted system counts them from the score
            wanted.Stars = 2;
            bus.NewEventSingleton<InCarEvent>();
            bus.NewEventSingleton<PlayerWantedEvent>().After = 2;
            run(1.0);
            const Desktop::Image car = picture("hud-car.png");
            EXPECT_GT(car.CountNear(kLeaveCar, 4), 4000);
            EXPECT_GT(car.CountNear(kStar, 4), 1500);
            EXPECT_LT(car.CountNear(kBattle, 4), 300);

            world.GetPool<InCarComp>().Del(player);
            world.GetPool<WantedComp>().Del(player);
            bus.NewEventSingleton<OutCarEvent>();
            bus.NewEventSingleton<GameOverEvent>().Wasted = true;
            run(1.0);
            const Desktop::Image over = picture("game-over.png");
            EXPECT_GT(over.CountNear(kWasted, 4), 50000);
            EXPECT_LT(over.CountNear(kHud, 3), 300);
            EXPECT_LT(over.CountNear(kBattle, 4), 300);
        });
    if (run == Kestrine::Testing::OffscreenRun::NoOpenGl) GTEST_SKIP() << "no offscreen OpenGL here";
    EXPECT_EQ(run, Kestrine::Testing::OffscreenRun::Ran);
}

} // namespace
