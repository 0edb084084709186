// The player steers in the game's own composition: from the spawn point the
// four stick directions and the WASD keys each walk him their own way,
// taken relative to the camera's heading.
#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/runner/ServiceLocator.h"
#include "host/input/InputModule.h"
#include "host/log/Log.h"
#include "host/scene/SceneObject.h"
#include "tests/support/StartScene.h"

#include <gtest/gtest.h>

#include <iterator>
#include <optional>

using namespace Kestrine;

namespace {

// Walks the player through a series of legs in the running start scene, by stick and by key, and
// compares the ground he covers with the direction the camera's heading predicts. FindPlayer looks
// him up in the ECS world and copies the camera direction by value, so the heading read before a
// leg stays fixed while the leg runs. The legs build on each other: the second of a pair brings
// him back to where the next pair starts.
struct Player {
    Host::SceneObject* object = nullptr;
    // Empty means that the component is missing, which is not the same as a heading of 0.
    std::optional<CameraDirectionComp> camera;
};

Player FindPlayer() {
    Player player;
    Host::Ecs::World* world = nullptr;
    if (!ServiceLocator::TryGet(world) || !world) return player;
    auto& objects = world->GetPool<GameObjectComp>();
    auto& cameras = world->GetPool<CameraDirectionComp>();
    for (Host::Ecs::Entity e : world->GetPool<PlayerComp>().GetEntities()) {
        // A player entity without a live transform is passed over, so a non-null result can be
        // used at once for its position.
        if (!objects.Has(e) || !objects.Get(e).Transform.Get()) continue;
        player.object = objects.Get(e).Transform.Get();
        if (cameras.Has(e)) player.camera = cameras.Get(e);
        break;
    }
    return player;
}

TEST(SteeringTest, StickAndKeysWalkTheirOwnWayRelativeToTheCamera) {
    Host::LogCapture log;
    Kestrine::Testing::WithStartScene([](Host::AppContext& app) {
        Host::Engine& engine = app.engine;
        Host::InputModule* module = Host::InputModule::Find(engine.GetScene());
        ASSERT_NE(module, nullptr);
        Host::Input& input = module->Input();
        struct Leg {
            const char* name;
            Host::Vector2 stick; // the input, x right and y forward
            Host::Key key;       // Unknown: the stick is used
        };
        // Each pair walks out and back, so every pair starts at the spawn point.
        const Leg legs[] = {
            {"stick forward", {0, 1}, Host::Key::Unknown},
            {"stick back", {0, -1}, Host::Key::Unknown},
            {"stick right", {1, 0}, Host::Key::Unknown},
            {"stick left", {-1, 0}, Host::Key::Unknown},
            {"W", {0, 1}, Host::Key::W},
            {"S", {0, -1}, Host::Key::S},
            {"D", {1, 0}, Host::Key::D},
            {"A", {-1, 0}, Host::Key::A},
        };
        const Host::Vector3 spawn = FindPlayer().object->GetTransform().Position();
        for (size_t i = 0; i < std::size(legs); ++i) {
            const Leg& leg = legs[i];
            SCOPED_TRACE(leg.name);
            Player player = FindPlayer();
            ASSERT_NE(player.object, nullptr);
            ASSERT_TRUE(player.camera.has_value()) << "the player has no camera direction";
            const Host::Vector3 start = player.object->GetTransform().Position();
            // Out and back need not cancel exactly. The bound of 1 is measured from the spawn
            // point, so it covers the drift of all earlier pairs together.
            if (i % 2 == 0) {
                EXPECT_LT(Host::Distance(start, spawn), 1.0f) << "the pair does not start at the spawn point";
            }
            // The stick's x and y are laid on the ground as x and z, then turned about the
            // vertical. With a heading of 90 degrees, forward (0, 1) becomes (0, 0, 1) and turns
            // to (1, 0, 0).
            const Host::Vector3 expected =
                Host::AngleAxis(player.camera->Angle, Host::VectorUp()) * Host::Vector3(leg.stick.x, 0, leg.stick.y);
            // The expected way is built from Angle alone, so Direction is checked to describe the
            // same heading.
            EXPECT_NEAR(glm::dot(player.camera->Direction,
                                 Host::AngleAxis(player.camera->Angle, Host::VectorUp()) * Host::VectorForward()),
                        1.0f, 1e-3f);

            // Neither input is repeated per frame; it holds until it is taken back after the walk.
            if (leg.key == Host::Key::Unknown)
                input.SetControlValue(Host::kLeftStickControl, leg.stick);
            else
                input.Queue(Host::InputEvent::KeyDown(leg.key));
            for (int i = 0; i < 60; ++i) engine.RunFrame(Host::Engine::kDefaultHeadlessDelta);
            if (leg.key == Host::Key::Unknown)
                input.SetControlValue(Host::kLeftStickControl, Host::Vector2(0.0f));
            else
                input.Queue(Host::InputEvent::KeyUp(leg.key));
            // Frames without input let him come to rest, so leftover motion counts for this leg
            // and does not shift the start of the next.
            for (int i = 0; i < 20; ++i) engine.RunFrame(Host::Engine::kDefaultHeadlessDelta);

            player = FindPlayer();
            ASSERT_NE(player.object, nullptr);
            const Host::Vector3 moved = player.object->GetTransform().Position() - start;
            const Host::Vector3 flat(moved.x, 0, moved.z);
            // Has to come before the normalising below: without movement there is no direction to
            // compare.
            ASSERT_GT(Host::Magnitude(flat), 1.0f) << "he did not walk";
            // 0.95 allows about 18 degrees of deviation; walking the way of a neighbouring leg, 90
            // degrees off, would give about 0.
            EXPECT_GT(glm::dot(Host::Normalized(flat), expected), 0.95f)
                << "walked " << flat.x << ", " << flat.z << " for " << expected.x << ", " << expected.z;
        }
    });
    EXPECT_EQ(log.Count(Host::LogLevel::Error), 0) << log.Text();
}

} // namespace
