// The start scene's move stick, in the game's own composition: start-up
// registers it, its images are in the UI draw list, and a mouse press and
// drag on it walk the player the way the drag points.
#include "characters/input/DynamicScreenStick.h"
#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/runner/ServiceLocator.h"
#include "core/startup/EnterPoint.h"
#include "host/ecs/World.h"
#include "host/input/InputModule.h"
#include "host/log/Log.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"
#include "host/ui/Screen.h"
#include "host/ui/UIDrawList.h"
#include "tests/support/StartScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace Kestrine;
using Kestrine::Testing::WithStartScene;

namespace {

struct PlayerView {
    Host::SceneObject* object = nullptr;
    float angle = 0; // look plus camera direction, degrees about the vertical
};

PlayerView FindPlayer() {
    Host::Ecs::World* world = nullptr;
    PlayerView view;
    if (!ServiceLocator::TryGet(world) || !world) return view;
    auto& objects = world->GetPool<GameObjectComp>();
    auto& looks = world->GetPool<LookDirectionComp>();
    auto& cameras = world->GetPool<CameraDirectionComp>();
    for (Host::Ecs::Entity e : world->GetPool<PlayerComp>().GetEntities()) {
        if (!objects.Has(e)) continue;
        view.object = objects.Get(e).Transform.Get();
        if (looks.Has(e)) view.angle += looks.Get(e).Angle;
        if (cameras.Has(e)) view.angle += cameras.Get(e).Angle;
        if (view.object) break;
    }
    return view;
}

bool Drawn(const std::vector<Host::UIDrawItem>& items, const Host::SceneObject& object) {
    return std::any_of(items.begin(), items.end(),
                       [&](const Host::UIDrawItem& item) { return item.object.Get() == &object; });
}

TEST(ScreenStickContentTest, StartSceneStickIsRegisteredDrawnAndWalksThePlayer) {
    Host::LogCapture log;
    WithStartScene([](Host::AppContext& app) {
        Host::Engine& engine = app.engine;
        Host::Scene& scene = engine.GetScene();
        auto* stick = scene.FindFirst<DynamicScreenStick>(true);
        ASSERT_NE(stick, nullptr) << "the start scene has no move stick";
        DynamicScreenStick* registered = nullptr;
        ASSERT_TRUE(ServiceLocator::TryGet(registered));
        EXPECT_EQ(registered, stick);

        auto* knob = stick->Object().GetBehaviour<Host::RectTransform>();
        ASSERT_NE(knob, nullptr);
        ASSERT_TRUE(stick->background.Get() && stick->backgroundImage.Get() && stick->workArea.Get());
        const std::vector<Host::UIDrawItem> items = Host::UIDrawList::Collect(scene);
        EXPECT_EQ(Drawn(items, stick->Object()), !stick->hideInactive);
        EXPECT_EQ(Drawn(items, stick->backgroundImage.Get()->Object()), !stick->hideInactive);
        // The lower left of the screen is the stick's; the upper right is not.
        EXPECT_TRUE(stick->workArea.Get()->ContainsScreenPoint({100.0f, 100.0f}));
        EXPECT_FALSE(stick->workArea.Get()->ContainsScreenPoint(
            {Host::Screen::Width() - 100.0f, Host::Screen::Height() - 100.0f}));

        PlayerView player = FindPlayer();
        ASSERT_NE(player.object, nullptr) << "no player after start-up";
        const Host::Vector3 start = player.object->GetTransform().Position();
        const float angle = player.angle; // the drag's frame of reference at touch-down

        Host::InputModule* input = Host::InputModule::Find(scene);
        ASSERT_NE(input, nullptr);
        const std::string& control = stick->controlPathInternal;
        const Host::Vector2 down = knob->ScreenRect().Center();
        // Presses on the knob and drags 150 px along `drag`, a move per frame.
        auto pressAndDrag = [&](Host::Vector2 drag) {
            input->Input().Queue(Host::InputEvent::Mouse(Host::InputEvent::Type::MouseDown, down));
            engine.RunFrame(Host::Engine::kDefaultHeadlessDelta);
            for (int step = 1; step <= 10; ++step) {
                input->Input().Queue(
                    Host::InputEvent::Mouse(Host::InputEvent::Type::MouseMove, down + drag * (15.0f * step)));
                engine.RunFrame(Host::Engine::kDefaultHeadlessDelta);
            }
            EXPECT_TRUE(stick->HasTouch());
        };
        auto release = [&](Host::Vector2 at) {
            input->Input().Queue(Host::InputEvent::Mouse(Host::InputEvent::Type::MouseUp, at));
            engine.RunFrame(Host::Engine::kDefaultHeadlessDelta);
            engine.RunFrame(Host::Engine::kDefaultHeadlessDelta);
            EXPECT_FALSE(stick->HasTouch());
            EXPECT_EQ(input->Input().ControlValue(control), Host::Vector2(0.0f));
        };

        // Up on screen is forward for the player, relative to his look and the camera.
        const Host::Vector2 up(0.0f, 1.0f);
        pressAndDrag(up);
        Host::Vector2 sent = input->Input().ControlValue(control);
        EXPECT_NEAR(sent.x, 0.0f, 1e-3f);
        EXPECT_NEAR(sent.y, 1.0f, 1e-3f);
        if (stick->hideInactive) {
            EXPECT_TRUE(Drawn(Host::UIDrawList::Collect(scene), stick->Object()));
        }
        for (int i = 0; i < 90; ++i) engine.RunFrame(Host::Engine::kDefaultHeadlessDelta);
        player = FindPlayer();
        ASSERT_NE(player.object, nullptr);
        const Host::Vector3 moved = player.object->GetTransform().Position() - start;
        const Host::Vector3 flat(moved.x, 0.0f, moved.z);
        ASSERT_GT(Host::Magnitude(flat), 1.0f) << "the player did not walk";
        const Host::Vector3 expected = Host::Euler(Host::Vector3(0.0f, angle, 0.0f)) * Host::Vector3(up.x, 0.0f, up.y);
        EXPECT_GT(glm::dot(Host::Normalized(flat), expected), 0.9f) << "walked " << flat.x << ", " << flat.z;
        release(down + up * 150.0f);

        // A drag to the left beyond the range sends a full left; the knob
        // is back at rest after the release.
        const Host::Vector2 rest = stick->KnobPosition();
        pressAndDrag(Host::Vector2(-1.0f, 0.0f));
        sent = input->Input().ControlValue(control);
        EXPECT_NEAR(sent.x, -1.0f, 1e-3f);
        EXPECT_NEAR(sent.y, 0.0f, 1e-3f);
        release(down - Host::Vector2(150.0f, 0.0f));
        EXPECT_EQ(stick->KnobPosition(), rest);
    });
    EXPECT_EQ(log.Count(Host::LogLevel::Error), 0) << log.Text();
}

} // namespace
