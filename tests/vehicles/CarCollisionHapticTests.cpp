/*
 * Checks that hard collisions of the player's car ask for a vibration, limited by a cooldown kept
 * on the car's entity. A test queues collision events with Hit and then calls Step, which runs one
 * frame and deletes the events, so a hit is seen in one frame only. CarCollisionHapticSystem turns
 * a hit into a request, HapticSystem plays it, and the recording haptics object keeps the list
 * that the tests compare.
 */
#include "vehicles/haptics/CarCollisionHapticSystem.h"

#include "characters/shared/CharacterComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/bridge/MonoEntity.h"
#include "core/config/GameConfig.h"
#include "core/data/PlayerComp.h"
#include "core/haptics/HapticComps.h"
#include "core/physics/PhysicsEventComps.h"
#include "host/ecs/World.h"
#include "host/haptics/Haptics.h"
#include "host/scene/SceneObject.h"
#include "services/haptics/HapticSystem.h"
#include "tests/support/LiveGame.h"

#include <gtest/gtest.h>

namespace Kestrine {
namespace {

using Host::HapticPreset;
using Host::Ecs::Entity;

// The player seated in a car; collisions of cars are told as the physics
// bridge tells them, and HapticSystem plays the requests at the frame's end.
struct CarHitGame : Testing::LiveGame {
    GameConfig config;
    Host::RecordingHaptics haptics;
    Entity player = -1;
    Entity car = -1;
    Entity other = -1;
    Host::ComponentHandle<MonoEntity> carMono, otherMono, wallMono;

    CarHitGame() : LiveGame(0.25) {
        config.hapticConfig.CarHaptic.SpeedThreshold = 5.0f;
        config.hapticConfig.CarHaptic.Cooldown = 1.0f;
        config.hapticConfig.CarHaptic.HitPreset = HapticPreset::RigidImpact;
        Group<CarCollisionHapticSystem, HapticSystem>(
            [this](Host::Ecs::Systems& systems) { systems.Inject(config).Inject<Host::Haptics>(haptics); });
        car = Bind("Car", carMono);
        other = Bind("Traffic car", otherMono);
        Bind("Wall", wallMono);
        player = world->NewEntity();
        world->GetPool<PlayerComp>().Add(player);
        world->GetPool<InCarComp>().Add(player).PackedCarEntity = world->PackEntity(car);
    }
    // Links object and entity both ways: GameObjectComp leads from the entity to the object,
    // MonoEntity from the object back to the entity. The handle goes out through the parameter
    // because collision events name their parties by it.
    Entity Bind(const char* name, Host::ComponentHandle<MonoEntity>& handle) {
        Host::SceneObject& object = scene.CreateObject(name);
        MonoEntity& mono = object.AddBehaviour<MonoEntity>();
        const Entity e = world->NewEntity();
        world->GetPool<GameObjectComp>().Add(e).GameObject = object.Handle();
        mono.Make(*world, e);
        handle = object.GetHandle<MonoEntity>();
        return e;
    }
    void Hit(const Host::ComponentHandle<MonoEntity>& sender, float speed) {
        OnCollisionEnterEvent& event = world->GetPool<OnCollisionEnterEvent>().Add(world->NewEntity());
        event.SenderMonoEntity = sender;
        event.ColliderMonoEntity = wallMono;
        event.Collision.relativeVelocity = {0.0f, 0.0f, speed};
    }
    void Step() {
        Frame();
        // What the frame's cleaner does.
        const std::vector<Entity> told = world->GetPool<OnCollisionEnterEvent>().GetEntities();
        // The loop runs over a copy of the entity list, since deleting an entity takes it out of
        // the pool whose list is being read.
        for (Entity e : told) world->DelEntity(e);
    }
};

TEST(CarCollisionHapticSystem, HardHitsOfThePlayersCarVibrateOncePerCooldown) {
    struct Case {
        const char* what;
        // A speed of 0 queues no hit and only lets a frame pass. With a cooldown of 1 s and frames
        // of 0.25 s, hits in the first and fifth frames are four frames apart, just enough for
        // both to play.
        std::vector<std::pair<float, bool>> hits; // speed, whether the player's car; one frame of 0.25 s each
        int played;
    };
    const Case cases[] = {
        {"one hard hit", {{6.0f, true}}, 1},
        {"at the threshold", {{5.0f, true}}, 1},
        {"too soft, and no cooldown after it", {{4.9f, true}, {6.0f, true}}, 1},
        {"two hard hits within the cooldown", {{6.0f, true}, {8.0f, true}}, 1},
        {"after the cooldown ran out", {{6.0f, true}, {0, true}, {0, true}, {0, true}, {6.0f, true}}, 2},
        {"another car", {{9.0f, false}}, 0},
    };
    for (const Case& c : cases) {
        CarHitGame game;
        for (const auto& [speed, ours] : c.hits) {
            if (speed > 0) game.Hit(ours ? game.carMono : game.otherMono, speed);
            game.Step();
        }
        EXPECT_EQ(game.haptics.requested, std::vector<HapticPreset>(c.played, HapticPreset::RigidImpact)) << c.what;
        // A hit by another car must not even start a cooldown, as that would show the system had
        // handled it.
        EXPECT_FALSE(game.Has<HapticCooldownComp>(game.other)) << c.what;
    }
}

TEST(CarCollisionHapticSystem, ACarUnderCooldownIsPassedOverAndAGoneSenderIsSkipped) {
    CarHitGame game;
    game.Hit(game.carMono, 6.0f);
    game.Hit(game.carMono, 7.0f); // the same frame: the first set the cooldown
    game.Step();
    EXPECT_EQ(game.haptics.requested.size(), 1u);
    EXPECT_TRUE(game.Has<HapticCooldownComp>(game.car));

    CarHitGame gone;
    gone.Hit(gone.carMono, 6.0f);
    // The wall is the collider named by the event, and it is destroyed before the frame reads that
    // event. A speed of 6 is above the threshold of 5, so the empty list comes from the dead
    // handle and not from a soft hit.
    gone.scene.DestroyImmediate(*gone.scene.FindObject("Wall"));
    gone.Step();
    EXPECT_TRUE(gone.haptics.requested.empty());
}

} // namespace
} // namespace Kestrine
