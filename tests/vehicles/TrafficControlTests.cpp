/*
 * Drives the traffic systems by adding request components to the world, running frames and reading
 * the result from the traffic package and the component pools. The first test covers only the
 * arithmetic that turns a density into a number of cars. The others share a fixture over the real
 * content, in which the package starts a short while after the first frame. Requests that change
 * lanes or density need it running, so those tests first run eight frames. A handled request
 * leaves its pool, which the tests check by counting.
 */
#include "characters/movement/MovementComps.h"
#include "characters/shared/CharacterComps.h"
#include "characters/spawners/SpawnerComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/data/PlayerComp.h"
#include "core/spawn/SpawnComps.h"
#include "core/spawn/SpawnSystems.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/camera/Camera.h"
#include "host/content/Resources.h"
#include "host/traffic/TrafficSimulation.h"
#include "tests/support/LiveGame.h"
#include "vehicles/offsight/OffSightComps.h"
#include "vehicles/traffic/InitializeTrafficSystem.h"
#include "vehicles/traffic/TrafficComps.h"
#include "vehicles/traffic/TrafficControlSystem.h"

#include <gtest/gtest.h>

using namespace Kestrine;
using Host::Ecs::Entity;

// Halves go to the even neighbour: 7.5 becomes 8, but 12.5 becomes 12 and 2.5 becomes 2. A density
// of -0.2 would give -6 and is held at 0; 1.7 of 30 would give 51 and is held at 30.
TEST(TrafficDensity, RoundsHalvesToEvenAndClampsToTheMaximum) {
    struct Case {
        float density;
        int max, expected;
    };
    // The case of 0.7 x 5 depends on float arithmetic: the product rounds to exactly 3.5 and so to
    // 4. In double, 0.7f x 5 lies just under 3.5 and would give 3.
    for (const Case c : {Case{0.5f, 15, 8}, Case{0.5f, 25, 12}, Case{-0.2f, 30, 0}, Case{1.7f, 30, 30},
                         Case{0.5f, 5, 2}, Case{0.7f, 5, 4}, Case{1.0f, 0, 0}})
        EXPECT_EQ(TrafficVehicleCount(c.density, c.max), c.expected) << c.density << " x " << c.max;
}

namespace {

// The world entity with the demo city's traffic package and the systems
// that start and steer it, over the real content.
struct TrafficGame : ::testing::Test {
    // Members are built in the order they are declared, and the later ones use the scene, registry
    // and world of the earlier ones, so this order must be kept.
    Testing::LiveGame game{1.0 / 60};
    Host::BehaviourRegistry registry;
    Host::Resources resources{game.scene, Host::ContentRoot(KESTRINE_CONTENT_DIR), registry};
    Host::Camera& camera = game.scene.CreateObject("Camera").AddBehaviour<Host::Camera>();
    Host::TrafficSimulation& traffic = game.scene.CreateObject("World").AddBehaviour<Host::TrafficSimulation>();
    Host::Ecs::World& world = *game.world;
    Entity worldEntity = world.NewEntity();

    void SetUp() override {
        traffic.network.path = "Traffic/CarWaypoints";
        traffic.maxVehicles = 30;
        // The systems reach the package through this handle on the world entity.
        world.GetPool<WorldComp>().Add(worldEntity).trafficComponent =
            traffic.Object().GetHandle<Host::TrafficSimulation>();
        game.Group<SleepSystem, InitializeTrafficSystem, TrafficControlSystem>(
            [this](Host::Ecs::Systems& s) { s.Inject(camera).Inject(resources); });
    }
    template <class T>
    T& Request() {
        // Each request gets an entity of its own, so Count() tells how many are still waiting.
        return world.GetPool<T>().Add(world.NewEntity());
    }
    template <class T>
    int Count() {
        return static_cast<int>(world.GetPool<T>().GetEntities().size());
    }
    // Looks the lane up by name in the loaded network, so the tests ask only once the package
    // runs.
    bool Usable(const std::string& name) { return traffic.Network().Usable(traffic.Network().IndexOf(name)); }
};

} // namespace

// At 60 frames a second, four frames make 0.067 s and eight make 0.133 s, on either side of the
// 0.1 s delay. The request made before the start has to wait in its pool and take effect once the
// package runs.
TEST_F(TrafficGame, StartsOnceAfterATenthOfASecondAndKeepsANamesRequestUntilThen) {
    auto& early = Request<ControlTrafficWaypointsByNamesComp>();
    early.Enable = false;
    early.Names = {"x0 N z0 in", "z0 E x0 in"};
    game.Frame(4); // 0.067 s
    EXPECT_FALSE(traffic.IsRunning());
    EXPECT_EQ(Count<ControlTrafficWaypointsByNamesComp>(), 1) << "dropped before the package ran";
    game.Frame(4);
    ASSERT_TRUE(traffic.IsRunning());
    EXPECT_TRUE(world.GetPool<TrafficInitializedComp>().Has(worldEntity));
    EXPECT_EQ(Count<ControlTrafficWaypointsByNamesComp>(), 0);
    EXPECT_FALSE(Usable("x0 N z0 in"));
    EXPECT_FALSE(Usable("z0 E x0 in"));
    // A lane the request did not name stays open.
    EXPECT_TRUE(Usable("x0 S z0 in"));

    // Applied once: switching them on again is not undone by the old request.
    auto& again = Request<ControlTrafficWaypointsByNamesComp>();
    again.Enable = true;
    again.Names = {"x0 N z0 in"};
    game.Frame();
    EXPECT_TRUE(Usable("x0 N z0 in"));
    // The second request names one lane only, so the other keeps the state the first gave it.
    EXPECT_FALSE(Usable("z0 E x0 in"));
    EXPECT_EQ(Count<ControlTrafficWaypointsByNamesComp>(), 0);
}

TEST_F(TrafficGame, DensityAreasAndEnableAllReachThePackageAndThePedestrianWaypoints) {
    game.Frame(8);
    ASSERT_TRUE(traffic.IsRunning());
    Request<ChangeTrafficDensityComp>().Density = 0.5f;
    game.Frame();
    // Half of the fixture's 30 cars.
    EXPECT_EQ(traffic.TargetVehicles(), 15);
    Request<ChangeTrafficDensityComp>().Density = 1.7f;
    game.Frame();
    EXPECT_EQ(traffic.TargetVehicles(), 30);
    EXPECT_EQ(Count<ChangeTrafficDensityComp>(), 0);

    // A pedestrian waypoint on the boundary and one beyond it.
    auto walkPoint = [&](Host::Vector3 at) {
        Host::SceneObject& o = game.scene.CreateObject("WayPoint");
        o.GetTransform().SetPosition(at);
        const Entity e = world.NewEntity();
        world.GetPool<GameObjectComp>().Add(e).GameObject = o.Handle();
        world.GetPool<WayPointComp>().Add(e);
        return e;
    };
    // The radius is inclusive: a point at exactly 10 m is disabled, one at 10.01 m is not.
    const Entity onEdge = walkPoint({10, 0, 0}), beyond = walkPoint({10.01f, 0, 0});
    auto& area = Request<DisableTrafficWaypointsOnAreaComp>();
    area = {Host::Vector3(0.0f), 10.0f, true, true};
    const Entity spawner = world.NewEntity();
    world.GetPool<SpawnerComp>().Add(spawner);
    // The spawner is disabled by hand here, so that the enable request below has something to
    // bring back.
    world.GetPool<DisableComp>().Add(spawner);
    game.Frame();
    EXPECT_TRUE(world.GetPool<WayPointComp>().Get(onEdge).disabled);
    EXPECT_FALSE(world.GetPool<WayPointComp>().Get(beyond).disabled);
    EXPECT_FALSE(Usable("z0 E x0 in")); // 7.1 m from the centre
    EXPECT_TRUE(Usable("z0 E x40 in"));

    // Neither cars nor people: only the spawners come back.
    Request<EnableAllTrafficWaypointsComp>();
    game.Frame();
    EXPECT_FALSE(world.GetPool<DisableComp>().Has(spawner));
    EXPECT_FALSE(Usable("z0 E x0 in"));
    EXPECT_TRUE(world.GetPool<WayPointComp>().Get(onEdge).disabled);
    // With both flags set, the car lanes and the pedestrian waypoints open again as well.
    Request<EnableAllTrafficWaypointsComp>() = {true, true};
    game.Frame();
    EXPECT_TRUE(Usable("z0 E x0 in"));
    EXPECT_FALSE(world.GetPool<WayPointComp>().Get(onEdge).disabled);
}

// Cars cleared from the area are marked with UnloadComp, while people get DestroyComp. Each spared
// car inside the radius has its own reason to stay, so a failure points to one rule.
TEST_F(TrafficGame, ClearingAnAreaUnloadsOtherCarsButSparesThePlayersQuestCarsAndThoseOutside) {
    auto car = [&](const char* name, Host::Vector3 at) {
        Host::SceneObject& o = game.scene.CreateObject(name);
        o.GetTransform().SetPosition(at);
        const Entity e = world.NewEntity();
        world.GetPool<GameObjectComp>().Add(e).GameObject = o.Handle();
        world.GetPool<CarComp>().Add(e);
        return e;
    };
    const Entity players = car("Players", {1, 0, 0}), quest = car("Quest", {2, 0, 0}),
                 object = car("Object", {3, 0, 0});
    // The radius of 20 m is inclusive: the car at exactly 20 m is unloaded, the one at 20.5 m is
    // not.
    const Entity near = car("Near", {0, 0, 20}), outside = car("Outside", {0, 0, 20.5f});
    const Entity hidden = car("Hidden", {0, 0, 1});
    // This car is only 1 m from the centre, so being inactive is what spares it.
    game.scene.FindObject("Hidden")->SetActive(false);
    world.GetPool<QuestTargetComp>().Add(quest);
    world.GetPool<QuestObjectComp>().Add(object);
    const Entity player = world.NewEntity();
    world.GetPool<PlayerComp>().Add(player);
    // The player's car is known only through this packed link from his entity; the car itself
    // carries no mark.
    world.GetPool<InCarComp>().Add(player).PackedCarEntity = world.PackEntity(players);
    auto person = [&](Host::Vector3 at, bool isPlayer) {
        Host::SceneObject& o = game.scene.CreateObject("Person");
        o.GetTransform().SetPosition(at);
        // The player's body goes on the entity that already holds PlayerComp and InCarComp; a new
        // entity would be cleared like any walker.
        const Entity e = isPlayer ? player : world.NewEntity();
        world.GetPool<GameObjectComp>().Add(e).GameObject = o.Handle();
        world.GetPool<HumanComp>().Add(e);
        return e;
    };
    const Entity walker = person({5, 0, 0}, false), far = person({50, 0, 0}, false);
    // He stands 1 m from the centre, so it is not distance that spares him.
    person({1, 0, 0}, true);

    Request<ClearTrafficOnAreaComp>() = {Host::Vector3(0.0f), 20.0f, true, true, false};
    game.Frame();
    auto& unload = world.GetPool<UnloadComp>();
    EXPECT_TRUE(unload.Has(near)) << "a car on the boundary stays";
    for (Entity spared : {players, quest, object, outside, hidden}) EXPECT_FALSE(unload.Has(spared)) << spared;
    EXPECT_TRUE(world.GetPool<DestroyComp>().Has(walker));
    EXPECT_FALSE(world.GetPool<DestroyComp>().Has(far));
    EXPECT_FALSE(world.GetPool<DestroyComp>().Has(player));
    EXPECT_EQ(Count<ClearTrafficOnAreaComp>(), 0);
}
