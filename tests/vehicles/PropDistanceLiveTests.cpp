/*
 * Checks in the running demo city that small props are switched on and off by their distance from
 * the player, on foot and in a car. InTheCity starts the scene, fetches the world and the config
 * and hands a City to the test. The test then moves a prop or the player's car, runs a few frames,
 * and checks both that the prop is active and that a physics ray hits it. The frames in between
 * are needed, since the game itself does the switching.
 */
#include "core/bridge/EntityObjectComps.h"
#include "core/config/GameConfig.h"
#include "core/data/PlayerComp.h"
#include "core/runner/ServiceLocator.h"
#include "host/physics/Collider.h"
#include "host/physics/PhysicsScene.h"
#include "host/physics/Rigidbody.h"
#include "host/scene/Engine.h"
#include "host/scene/Scene.h"
#include "tests/support/SeatInCar.h"
#include "tests/support/StartScene.h"
#include "vehicles/offsight/OffSightComps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Kestrine;

namespace {

// Holds references into the running app, so it must not outlive the callback that InTheCity passes
// it to.
struct City {
    Host::AppContext& app;
    Host::Ecs::World& world;
    float optimizeDistance;

    void Run(int frames = 1) {
        for (int i = 0; i < frames; ++i) app.engine.RunFrame(Host::Engine::kDefaultHeadlessDelta);
    }
    // Dereferences the entity's object without a check: the entity needs a GameObjectComp whose
    // object still exists.
    Host::SceneObject& Of(Host::Ecs::Entity e) { return *world.GetPool<GameObjectComp>().Get(e).GameObject.Get(); }
    Host::SceneObject& Player() { return Of(world.GetPool<PlayerComp>().GetEntities().front()); }
    // Solid: its collider is in the physics world and a ray onto it from above finds it.
    bool Solid(Host::SceneObject& prop) {
        auto* collider = prop.GetBehaviour<Host::Collider>();
        Host::PhysicsScene* physics = Host::PhysicsScene::Find(app.engine.GetScene());
        // A prop whose collider is out of the physics world is not solid, whatever a ray might hit
        // in its place.
        if (!collider || !physics || !collider->InWorld()) return false;
        Host::RaycastHit hit;
        // From 5 m above the centre, a ray of 10 m reaches 5 m below it. The mask admits just the
        // prop's own layer, and comparing ids rules out another collider of that layer.
        const Host::Vector3 top = collider->GetBounds().center + Host::Vector3(0, 5, 0);
        return physics->World().Raycast(top, Host::Vector3(0, -1, 0), hit, 10.0f, 1u << prop.Layer()) &&
               hit.collider == collider->Id();
    }
    // The prop `distance` away from where the player is, along x; nudged so
    // that the game's own distance is exactly `distance` when asked to be.
    void PlaceFromPlayer(Host::SceneObject& prop, float distance, bool exact) {
        const Host::Vector3 from = Player().GetTransform().Position();
        Host::Vector3 at = from + Host::Vector3(distance, 0, 0);
        // Adding the distance to the player's x rounds, so the measured distance can miss by a
        // hair. Each step moves x to the neighbouring float, inwards if too far and outwards if
        // too near, for at most 16 steps.
        for (int i = 0; exact && i < 16 && Host::Distance(at, from) != distance; ++i)
            at.x = std::nextafter(at.x, Host::Distance(at, from) > distance ? -std::numeric_limits<float>::infinity()
                                                                            : std::numeric_limits<float>::infinity());
        if (exact) {
            // A failed ASSERT leaves just this helper, before the prop is moved; the calling test
            // goes on with the failure recorded.
            ASSERT_EQ(Host::Distance(at, from), distance);
        }
        prop.GetTransform().SetPosition(at);
    }
};

// The ASSERTs return from the lambda, so play runs only once the world and the config have been
// found.
template <class Play>
void InTheCity(Play play) {
    Testing::WithStartScene([&](Host::AppContext& app) {
        Host::Ecs::World* world = nullptr;
        GameConfig* config = nullptr;
        ASSERT_TRUE(ServiceLocator::TryGet(world) && world && ServiceLocator::TryGet(config) && config);
        // The car test parks about 8 m from a prop and expects it on, which needs an optimize
        // distance above that.
        ASSERT_GT(config->optimizeDistance, 10.0f);
        City city{app, *world, config->optimizeDistance};
        play(city);
    });
}

// Returns a copy, so the tests can run frames without walking the pool's own list. Entities
// without an object are left out, because City::Of could not resolve them.
std::vector<Host::Ecs::Entity> Props(Host::Ecs::World& world) {
    std::vector<Host::Ecs::Entity> props;
    for (Host::Ecs::Entity e : world.GetPool<DisableByDistanceComp>().GetEntities())
        if (world.GetPool<GameObjectComp>().Has(e)) props.push_back(e);
    return props;
}

} // namespace

// The small props of the demo city stand only near the player: at the
// optimize distance and beyond they are switched off, nearer they are on
// and solid again at once (he cannot walk through one that came back).
TEST(PropDistanceLive, PropsStandOnlyStrictlyNearerThanTheOptimizeDistanceOnFoot) {
    InTheCity([](City& city) {
        const std::vector<Host::Ecs::Entity> props = Props(city.world);
        ASSERT_GE(props.size(), 4u) << "benches, crates, barrels and hydrants";
        const Host::Vector3 player = city.Player().GetTransform().Position();
        int near = 0, far = 0;
        // No frame has been run by the test yet: this checks the state in which the start scene
        // hands over the city.
        for (Host::Ecs::Entity e : props) {
            Host::SceneObject& prop = city.Of(e);
            const bool in = Host::Distance(prop.GetTransform().Position(), player) < city.optimizeDistance;
            EXPECT_EQ(prop.ActiveSelf(), in) << prop.Name();
            (in ? near : far) += 1;
        }
        // Both kinds must occur, or the loop above would have checked just one side of the rule.
        EXPECT_GT(near, 0);
        EXPECT_GT(far, 0);

        Host::SceneObject& prop = city.Of(props.front());
        struct Case {
            float offset; // from the optimize distance
            bool exact, on;
        };
        // The order matters: the prop goes off at exactly the distance, stays off further out and
        // then has to come back. The 0.05 m offsets are coarse enough to need no exact placing;
        // the case at 0 needs it, since it tells "nearer than" from "at most".
        const Case cases[] = {{-0.05f, false, true}, {0.0f, true, false},   {0.05f, false, false},
                              {30.0f, false, false}, {-0.05f, false, true}, {-40.0f, false, true}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.offset);
            city.PlaceFromPlayer(prop, city.optimizeDistance + c.offset, c.exact);
            // A single frame, so a prop that became visible now and solid later would fail.
            city.Run();
            EXPECT_EQ(prop.ActiveSelf(), c.on);
            EXPECT_EQ(city.Solid(prop), c.on);
        }
    });
}

// From a car the same: driving off switches the props behind him off, and
// coming back they stand solid again.
TEST(PropDistanceLive, PropsFollowThePlayersCarTooAndComeBackSolid) {
    InTheCity([](City& city) {
        const std::vector<Host::Ecs::Entity> props = Props(city.world);
        ASSERT_FALSE(props.empty());
        Host::SceneObject* car = nullptr;
        // Takes the last active car in the pool; inactive ones are passed over, as the player
        // could not be seated in a car that is switched off.
        for (Host::Ecs::Entity e : city.world.GetPool<CarComp>().GetEntities())
            if (city.world.GetPool<GameObjectComp>().Has(e) && city.Of(e).ActiveInHierarchy()) car = &city.Of(e);
        ASSERT_NE(car, nullptr);
        ASSERT_EQ(Testing::SeatPlayerInCar(*car), "");
        city.Run(5);
        Host::SceneObject& prop = city.Of(props.front());
        Host::Rigidbody* body = car->GetBehaviour<Host::Rigidbody>();
        ASSERT_NE(body, nullptr);
        const auto driveTo = [&](float distance) {
            // Set down 1 m above the prop's own height and to its side along z, so the real
            // distance is slightly more than asked: 8 becomes about 8.06 m.
            const Host::Vector3 at = prop.GetTransform().Position() + Host::Vector3(0, 1, distance);
            body->SetPositionAndRotation(at, car->GetTransform().Rotation());
            // The body and the transform get the same position, so neither starts the next frame
            // from the old place.
            car->GetTransform().SetPosition(at);
            city.Run(3);
        };
        driveTo(8.0f);
        EXPECT_TRUE(prop.ActiveSelf());
        EXPECT_TRUE(city.Solid(prop));
        driveTo(city.optimizeDistance + 15.0f);
        // Makes sure the player really travelled with the car; otherwise the prop's state below
        // would say nothing about distance.
        EXPECT_GE(Host::Distance(city.Player().GetTransform().Position(), prop.GetTransform().Position()),
                  city.optimizeDistance);
        EXPECT_FALSE(prop.ActiveSelf());
        EXPECT_FALSE(city.Solid(prop));
        // The same place as the first stop, now reached with the prop switched off, so it has to
        // be put back into the physics world.
        driveTo(8.0f);
        EXPECT_TRUE(prop.ActiveSelf());
        EXPECT_TRUE(city.Solid(prop));
    });
}
