/*
 * Checks two ways in which objects are put to rest: props answer visibility events with their
 * rigidbody and colliders, and marked objects are switched on or off by their distance from the
 * player. The fixture joins a scene object to an entity by a handle. The tests then add components
 * or events by hand, run a frame and read the outcome back from the scene.
 */
#include "characters/shared/CharacterComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/config/GameConfig.h"
#include "core/data/DestructibleComp.h"
#include "core/data/PlayerComp.h"
#include "core/physics/PhysicsEventComps.h"
#include "host/ecs/Systems.h"
#include "host/physics/BoxCollider.h"
#include "host/physics/Rigidbody.h"
#include "tests/support/LiveGame.h"
#include "vehicles/offsight/OffSightComps.h"
#include "vehicles/optimization/DisableByDistanceSystem.h"
#include "vehicles/optimization/VisibilitySystem.h"

#include <gtest/gtest.h>

using namespace Kestrine;
using Host::Ecs::Entity;

namespace {

struct Optimization : ::testing::Test {
    Testing::LiveGame game{1.0 / 60};
    GameConfig config;
    Host::Ecs::World& world = *game.world;
    Entity player = world.NewEntity();

    void SetUp() override {
        config.optimizeDistance = 50;
        Host::SceneObject& body = game.scene.CreateObject("Player");
        world.GetPool<PlayerComp>().Add(player);
        world.GetPool<GameObjectComp>().Add(player).GameObject = body.Handle();
        game.Group<VisibilitySystem, DisableByDistanceSystem>([this](Host::Ecs::Systems& s) { s.Inject(config); });
    }
    // An object can be created inactive, so that a test can prove that a system switched it on and
    // did not merely leave it alone.
    Entity Object(const char* name, Host::Vector3 at, bool active = true) {
        Host::SceneObject& o = game.scene.CreateObject(name, nullptr, active);
        o.GetTransform().SetPosition(at);
        const Entity e = world.NewEntity();
        world.GetPool<GameObjectComp>().Add(e).GameObject = o.Handle();
        return e;
    }
    Host::SceneObject& Of(Entity e) { return *world.GetPool<GameObjectComp>().Get(e).GameObject; }
};

} // namespace

TEST_F(Optimization, APropInViewIsSolidAlwaysAndWakesOnlyFromACarOrWhenInteractable) {
    struct Case {
        bool inCar, interactable, wakes;
    };
    for (const Case c : {Case{false, false, false}, Case{false, true, true}, Case{true, false, true}}) {
        const Entity prop = Object("Crate", {0, 0, 10});
        Host::SceneObject& object = Of(prop);
        Host::Rigidbody& body = object.AddBehaviour<Host::Rigidbody>();
        Host::BoxCollider& own = object.AddBehaviour<Host::BoxCollider>();
        // The second collider sits on a child object, so the checks fail if the switching stops at
        // the prop's own colliders.
        Host::BoxCollider& child = game.scene.CreateObject("Lid", &object).AddBehaviour<Host::BoxCollider>();
        world.GetPool<DestructibleComp>().Add(prop).playerInteractable = c.interactable;
        if (c.inCar) world.GetPool<InCarComp>().Add(player);
        // Out of view first: frozen, asleep and passable.
        world.GetPool<BecameInvisibleEvent>().Add(prop);
        game.Frame();
        // The test takes the event off itself, so the next frame meets the visible event alone and
        // not both at once.
        world.GetPool<BecameInvisibleEvent>().Del(prop);
        EXPECT_TRUE(body.IsKinematic());
        EXPECT_EQ(body.Constraints(), Host::RigidbodyConstraints::FreezeAll);
        EXPECT_FALSE(own.Enabled());
        EXPECT_FALSE(child.Enabled());

        world.GetPool<BecameVisibleEvent>().Add(prop);
        game.Frame();
        world.GetPool<BecameVisibleEvent>().Del(prop);
        EXPECT_TRUE(own.Enabled()) << "a prop back in view is passable: " << c.inCar << c.interactable;
        EXPECT_TRUE(child.Enabled());
        // Solid and awake are separate: on foot beside a prop that is not interactable, the
        // colliders come back but the body stays kinematic.
        EXPECT_EQ(body.IsKinematic(), !c.wakes) << c.inCar << c.interactable;
        if (c.wakes) {
            EXPECT_EQ(body.Constraints(), Host::RigidbodyConstraints::FreezeRotation);
        }
        // Puts the player back on foot, which keeps the cases independent of their order.
        if (c.inCar) world.GetPool<InCarComp>().Del(player);
    }
}

TEST_F(Optimization, MarkedObjectsAreActiveOnlyStrictlyNearerThanTheOptimizeDistance) {
    struct Case {
        float distance;
        bool startsActive, active;
    };
    // The limit is 50: 49.99 is inside, exactly 50 is already outside. The first three start in
    // the opposite state to the one expected, so the system has to change them.
    const Case cases[] = {{49.99f, false, true}, {50.0f, true, false}, {80.0f, true, false}, {3.0f, true, true}};
    std::vector<Entity> marked;
    for (const Case& c : cases) {
        marked.push_back(Object("Bench", {0, 0, c.distance}, c.startsActive));
        world.GetPool<DisableByDistanceComp>().Add(marked.back());
    }
    const Entity unmarked = Object("Lamp", {0, 0, 90});
    game.Frame();
    for (size_t i = 0; i < marked.size(); ++i)
        EXPECT_EQ(Of(marked[i]).ActiveSelf(), cases[i].active) << cases[i].distance;
    EXPECT_TRUE(Of(unmarked).ActiveSelf());
    // The player walks up to the far one.
    Of(player).GetTransform().SetPosition({0, 0, 60});
    game.Frame();
    // From z = 60 the bench at 80 is 20 away and wakes, while the one at 3 is now 57 away and goes
    // off.
    EXPECT_TRUE(Of(marked[2]).ActiveSelf());
    EXPECT_FALSE(Of(marked[3]).ActiveSelf());
    // No player: nothing changes.
    world.DelEntity(player);
    // This bench was last 57 from the player, so a system still using his old position would
    // switch it off again.
    Of(marked[3]).SetActive(true);
    game.Frame();
    EXPECT_TRUE(Of(marked[3]).ActiveSelf());
}
