// Taking cars: the intention before a break-in, the break-in's roll and what
// each outcome does to the car, and leaving it: the side the player steps
// out on and the last car saved.
#include "characters/shared/CombatComps.h"
#include "core/events/GameEvents.h"
#include "host/log/Log.h"
#include "tests/vehicles/CarGame.h"
#include "vehicles/theft/CarTheftComps.h"
#include "vehicles/theft/CarTheftSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace Kestrine;
using Host::Ecs::Entity;

namespace {

constexpr float kWest = -90.0f; // the yaw that faces -x

// A player on flat ground at x = 2.5, facing -x, where a car made with the default setup stands at
// the origin, within the actRadius of 3. A test makes its cars, calls Start once, then uses Steal
// and Leave, which run the frames themselves.
struct TheftGame : Testing::CarGame {
    Entity player = 0;

    TheftGame() {
        Host::SceneObject& ground = scene.CreateObject("Ground");
        ground.GetTransform().SetPosition(Host::Vector3(0, -0.5f, 0));
        ground.AddBehaviour<Host::BoxCollider>().SetSize(Host::Vector3(200, 1, 200));
        player = Person("Player", Host::Vector3(2.5f, 0, 0), true);
        Face(kWest);
    }
    void Start() { Group<CarTheftSystem>(); }
    void Face(float yaw) { ObjectOf(player).GetTransform().SetRotation(Host::Euler(Host::Vector3(0, yaw, 0))); }
    void Place(const Host::Vector3& at, float yaw) {
        ObjectOf(player).GetTransform().SetPosition(at);
        Face(yaw);
    }
    // Gives -1 both when there is no intention and when its packed entity no longer unpacks; the
    // reset covers whatever Unpack may have written.
    Entity Aimed() {
        Entity car = -1;
        if (world->GetPool<CarTheftIntention>().Has(player) &&
            !world->Unpack(Get<CarTheftIntention>(player).CarEntity, car))
            car = -1;
        return car;
    }
    // Pushes towards the car beside him until he sits in it (or gives up).
    bool Steal() {
        Stick(player, Host::Vector2(0, 1));
        // The intention takes 0.5 s and the break-in 1 s, about 45 frames, so 120 leave ample room
        // and still end the loop after a failed roll.
        for (int i = 0; i < 120 && !Has<InCarComp>(player); ++i) Frame();
        // The stick keeps its value between frames, so it has to be let go here or he would go on
        // pushing during later frames.
        Stick(player, Host::Vector2(0, 0));
        return Has<InCarComp>(player);
    }
    void Leave() {
        bus.NewEventSingleton<LeaveCarEvent>();
        Frame();
    }
};

} // namespace

TEST(CarTheft, TheIntentionCountsDownOnlyWhileHePushesTowardsTheCarHeAims) {
    struct Case {
        std::string name;
        std::function<void(TheftGame&, Entity car, Entity other)> play;
        std::function<void(TheftGame&, Entity car, Entity other)> check;
    };
    // Must equal the actIntentionTime that CarGame configures.
    const float held = 0.5f;
    const std::vector<Case> cases = {
        {"the stick released holds it",
         [](TheftGame& g, Entity, Entity) {
             g.Stick(g.player, Host::Vector2(0, 1));
             // 6 frames use up 0.2 s of the 0.5. The check expects the full 0.5 again, so a
             // released stick refills the countdown and does not freeze it at 0.3.
             g.Frame(6);
             g.Stick(g.player, Host::Vector2(0, 0));
             g.Frame(60);
         },
         [&](TheftGame& g, Entity car, Entity) {
             EXPECT_EQ(g.Aimed(), car);
             EXPECT_FLOAT_EQ(g.Get<CarTheftIntention>(g.player).Time, held);
             EXPECT_FALSE(g.Has<CarTheftProcessComp>(g.player));
         }},
        {"a second car restarts it",
         [](TheftGame& g, Entity, Entity) {
             g.Stick(g.player, Host::Vector2(0, 1));
             // 9 frames take 0.3 s. Had the countdown carried over to the second car, one more
             // frame would leave 0.17; a restart leaves 0.5 - 1/30 = 0.47.
             g.Frame(9);
             g.Place(Host::Vector3(2.5f, 0, 20), kWest);
             g.Frame();
         },
         [&](TheftGame& g, Entity, Entity other) {
             EXPECT_EQ(g.Aimed(), other);
             EXPECT_NEAR(g.Get<CarTheftIntention>(g.player).Time, held - 1.0f / 30.0f, 1e-5f);
         }},
        {"walking away removes it",
         [](TheftGame& g, Entity, Entity) {
             g.Stick(g.player, Host::Vector2(0, 1));
             g.Frame(6);
             // x = 7 is 5.8 from the car's side, out of the reach of 3.
             g.Place(Host::Vector3(7, 0, 0), kWest);
             g.Frame();
         },
         [](TheftGame& g, Entity, Entity) { EXPECT_FALSE(g.Has<CarTheftIntention>(g.player)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new game for each case, destroyed at the end of the pass before the next one publishes
        // its world.
        TheftGame g;
        const Entity car = g.Car("Parked", {});
        const Entity other = g.Car("Parked Further", {.at = Host::Vector3(0, 0, 20)});
        g.Start();
        c.play(g, car, other);
        c.check(g, car, other);
    }
}

TEST(CarTheft, AnUnfacedCarEarlierInTheFilterDoesNotHoldBackTheFacedOne) {
    TheftGame g;
    const Entity unfaced = g.Car("Unfaced", {});
    // The player looks along (-0.8, -0.6). The nearest corner of this car is (1.2, -3.6), straight
    // ahead; that of the other is (1.2, -2.4), beyond both cone angles of 35 and 60. Both corners
    // are 1 away, so distance cannot decide.
    const Entity faced = g.Car("Faced", {.at = Host::Vector3(0, 0, -6)});
    // Both within reach; he looks at the faced car's corner, 74 degrees off the other's.
    g.Place(Host::Vector3(2.0f, 0, -3.0f), -126.87f);
    g.Start();
    g.Stick(g.player, Host::Vector2(0, 1));
    // 20 frames are past the 15 of the intention but short of the 45 at which the break-in would
    // be over, so the process component can still be read.
    g.Frame(20);
    ASSERT_TRUE(g.Has<CarTheftProcessComp>(g.player)) << "the break-in never started";
    EXPECT_EQ(g.Get<CarTheftProcessComp>(g.player).CarEntity, faced);
    EXPECT_NE(g.Get<CarTheftProcessComp>(g.player).CarEntity, unfaced);
}

TEST(CarTheft, ACarAboveHisLevelIsNotAimedAtAndSaysSoOnce) {
    Host::LogCapture log;
    TheftGame g;
    const Entity car = g.Car("Locked Van", {});
    // Set on the component, because Car has already copied the link.
    g.Get<CarComp>(car).requiredLevel = 3;
    g.Start();
    g.Stick(g.player, Host::Vector2(0, 1));
    g.Frame(40);
    EXPECT_FALSE(g.Has<CarTheftIntention>(g.player));
    EXPECT_FALSE(g.Has<CarTheftProcessComp>(g.player));
    const std::string refusal = "player level 1 is less than required 3";
    const size_t first = log.Text().find(refusal);
    ASSERT_NE(first, std::string::npos) << log.Text();
    EXPECT_EQ(log.Text().find(refusal, first + 1), std::string::npos) << "logged again";
}

TEST(CarTheft, ABreakInWhoseCarIsGoneOrPutAwayEndsWithoutEntering) {
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "the car is gone" : "the car is put away");
        TheftGame g;
        const Entity car = g.Car("Parked", {.open = true});
        g.Start();
        g.Stick(g.player, Host::Vector2(0, 1));
        g.Frame(20);
        ASSERT_TRUE(g.Has<CarTheftProcessComp>(g.player));
        // Deleting the entity leaves the process naming one that no longer exists; deactivating
        // the object leaves the entity alive, so each way needs its own run.
        if (destroy)
            g.world->DelEntity(car);
        else
            g.ObjectOf(car).SetActive(false);
        g.Frame();
        EXPECT_FALSE(g.Has<CarTheftProcessComp>(g.player));
        // The stick is still held. By the end 61 frames have passed, beyond the 45 the first
        // break-in needed, so it would have put him in the car had it lived on.
        g.Frame(40);
        EXPECT_FALSE(g.Has<InCarComp>(g.player));
    }
}

TEST(CarTheft, TheRollAndWhatEachOutcomeDoesToTheCar) {
    struct Case {
        std::string name;
        Testing::CarGame::CarSetup setup;
        std::function<void(TheftGame&, Entity)> prepare;
        std::optional<float> draw; // none: no roll expected
        bool enters, crime, police = false;
        std::function<void(TheftGame&, Entity)> check;
    };
    // The rolls go against a probability of 0.6: 0.9 fails, 0.1 succeeds. In these cases an open
    // car is rolled for only if someone is in it, and failing there is a crime only with the
    // police car; a closed car is rolled for even when empty.
    const std::vector<Case> cases = {
        {"a closed car that fails: a crime, the car blocked",
         {.traffic = true},
         {},
         0.9f,
         false,
         true,
         false,
         [](TheftGame& g, Entity car) {
             EXPECT_TRUE(g.Has<BlockedCarComp>(car));
             EXPECT_EQ(g.world->GetPool<PanicCommandComp>().GetCount(), 1);
             EXPECT_TRUE(g.Has<DroppedCarComp>(car)) << "a traffic car stopped for good waits for nobody";
         }},
        {"an open police car that fails: the crew out, the car dropped, no chase",
         {.open = true, .empty = false},
         [](TheftGame& g, Entity car) { g.world->GetPool<PoliceUnitComp>().Add(car); },
         0.9f,
         false,
         true,
         true,
         [](TheftGame& g, Entity car) {
             ASSERT_TRUE(g.Has<SpawnPassengersComp>(car));
             EXPECT_FALSE(g.Get<SpawnPassengersComp>(car).AddPanic);
             EXPECT_FALSE(g.Get<SpawnPassengersComp>(car).AddRagDoll);
             EXPECT_TRUE(g.Has<DroppedCarComp>(car));
             EXPECT_FALSE(g.Has<AiCarComp>(car));
             EXPECT_TRUE(g.Get<CarComp>(car).open);
         }},
        {"an open car with its driver that fails: he drives off",
         {.open = true, .empty = false},
         {},
         0.9f,
         false,
         false,
         false,
         [](TheftGame& g, Entity car) {
             ASSERT_TRUE(g.Has<AiCarComp>(car));
             const AiCarComp& ai = g.Get<AiCarComp>(car);
             EXPECT_TRUE(ai.HasForcedTargetPosition);
             const Host::Transform& t = g.ObjectOf(car).GetTransform();
             EXPECT_NEAR(glm::distance(ai.ForcedTargetPosition, t.Position() + t.Forward() * 100.0f), 0.0f, 0.5f);
             EXPECT_EQ(ai.DistanceNormalizer, 100.0f);
         }},
        {"a parked open car: no roll, a crime", {.open = true}, {}, std::nullopt, true, true, false, {}},
        {"a car he left: no roll, no crime",
         {.open = true},
         [](TheftGame& g, Entity car) { g.world->GetPool<DroppedCarComp>().Add(car); },
         std::nullopt,
         true,
         false,
         false,
         [](TheftGame& g, Entity car) { EXPECT_FALSE(g.Has<DroppedCarComp>(car)); }},
        {"a success takes the car from the AI",
         {},
         [](TheftGame& g, Entity car) { g.world->GetPool<AiCarComp>().Add(car) = AiCarComp::Chase(); },
         0.1f,
         true,
         true,
         false,
         [](TheftGame& g, Entity car) {
             EXPECT_FALSE(g.Has<AiCarComp>(car));
             EXPECT_TRUE(g.Has<PlayerCarComp>(car));
             EXPECT_TRUE(g.Get<CarComp>(car).car.Get()->IsPlayerCar);
             EXPECT_TRUE(g.bus.HasEventSingleton<InCarEvent>());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TheftGame g;
        const Entity car = g.Car("Parked", c.setup);
        if (c.prepare) c.prepare(g, car);
        // One value more than the roll needs: whether it was drawn shows.
        g.random.QueueValues({c.draw.value_or(0.5f), 0.5f});
        g.Start();
        EXPECT_EQ(g.Steal(), c.enters);
        // Two values are queued, so one drawn leaves 1 and none leaves 2. This count alone shows a
        // stray roll in the cases that expect none, as 0.5 would succeed against 0.6 and let him
        // in all the same.
        EXPECT_EQ(g.random.PendingValues(), c.draw ? 1 : 2);
        EXPECT_EQ(g.bus.HasEventSingleton<CarStealEvent>(), c.crime);
        if (c.crime) {
            Entity stolen = -1;
            EXPECT_TRUE(g.world->Unpack(g.bus.GetEventBodySingleton<CarStealEvent>().CarEntity, stolen));
            EXPECT_EQ(stolen, car);
            EXPECT_EQ(g.bus.GetEventBodySingleton<CarStealEvent>().WasPoliceUnit, c.police);
        }
        if (c.enters) {
            EXPECT_EQ(g.Get<InCarComp>(g.player).CarEntity, car);
            EXPECT_EQ(g.ObjectOf(g.player).Parent(), &g.ObjectOf(car));
        }
        if (c.check) c.check(g, car);
    }
}

TEST(CarTheft, TheExitSideIsLeftThenRightThenUp) {
    struct Case {
        std::string name;
        std::vector<float> walls; // x of each wall's face towards the car
        float roll;               // the car's lean
        Host::Vector3 step;       // from the car to where he stands
    };
    // Each step is in world axes, 2 from the car's position. A car rolled by 60 degrees has its
    // own up at (-1.73, 1, 0) for a length of 2, so the last case also shows that up means the
    // world's.
    const std::vector<Case> cases = {
        {"nothing beside the car: left", {}, 0, Host::Vector3(-2, 0, 0)},
        {"a wall on the left: right", {-1.5f}, 0, Host::Vector3(2, 0, 0)},
        {"walls on both sides: up", {-1.5f, 1.5f}, 0, Host::Vector3(0, 2, 0)},
        {"the car on its side: up", {}, 60, Host::Vector3(0, 2, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TheftGame g;
        const int buildings = g.physics.World().Layers().NameToLayer("Buildings");
        for (float face : c.walls) {
            Host::SceneObject& wall = g.scene.CreateObject("Wall");
            wall.SetLayer(buildings);
            // From below the car's origin (the second ray is not raised) to above its roof.
            wall.GetTransform().SetPosition(Host::Vector3(face + (face < 0 ? -0.2f : 0.2f), 1, 0));
            // A face at -1.5 gives a wall from -1.9 to -1.5, between the car's side at -1.2 and
            // the exit point at -2. The right-hand wall also stands between the player and the car
            // while he breaks in, which must not stop him.
            wall.AddBehaviour<Host::BoxCollider>().SetSize(Host::Vector3(0.4f, 6, 10));
        }
        const Entity car = g.Car("Parked", {.open = true});
        g.Start();
        ASSERT_TRUE(g.Steal());
        Host::SceneObject& carObject = g.ObjectOf(car);
        // Taking the car may have set its body free; made kinematic again, it stays where it is
        // and keeps its lean while Leave runs its frame.
        g.Get<CarComp>(car).rigidbody.Get()->SetKinematic(true);
        carObject.GetTransform().SetRotation(Host::Euler(Host::Vector3(0, 0, c.roll)));
        const Host::Vector3 seat = carObject.GetTransform().Position();
        g.Leave();
        EXPECT_FALSE(g.Has<InCarComp>(g.player));
        const Host::Vector3 at = g.ObjectOf(g.player).GetTransform().Position();
        EXPECT_NEAR(glm::distance(at, seat + c.step), 0.0f, 0.05f) << at.x << " " << at.y << " " << at.z;
        EXPECT_TRUE(g.Has<BlockCarTheft>(g.player));
        EXPECT_TRUE(g.Get<CarComp>(car).empty);
        EXPECT_TRUE(g.Has<DroppedCarComp>(car));
        EXPECT_FALSE(g.Has<PlayerCarComp>(car));
        EXPECT_TRUE(g.bus.HasEventSingleton<OutCarEvent>());
        // The request is gone once handled, while the news of his leaving can still be read.
        EXPECT_FALSE(g.bus.HasEventSingleton<LeaveCarEvent>());
    }
}

TEST(CarTheft, LeavingSavesTheCarOnlyWhileItLives) {
    struct Case {
        std::string name;
        std::function<void(TheftGame&, Entity)> damage;
        bool saved;
        float savedHealth;
    };
    const std::vector<Case> cases = {
        {"a sound car", {}, true, 100},
        {"a burnt car", [](TheftGame& g, Entity car) { g.Get<HealthComp>(car).health = 0; }, false, 0},
        {"a car without health of its own", [](TheftGame& g, Entity car) { g.world->GetPool<HealthComp>().Del(car); },
         true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TheftGame g;
        const Entity car = g.Car("Parked", {.open = true});
        g.Start();
        ASSERT_TRUE(g.Steal());
        // An old record is put in first, so finding none after leaving the burnt car shows that it
        // was cleared and not merely left unwritten.
        g.saveData.Data().lastCar = CarSaveData{};
        if (c.damage) c.damage(g, car);
        g.Leave();
        const std::optional<CarSaveData>& last = g.saveData.Data().lastCar;
        ASSERT_EQ(last.has_value(), c.saved);
        // The burnt car is remembered here too; only the saved record depends on its health.
        EXPECT_EQ(g.playerService.LastCars, std::deque<int>{car});
        if (!c.saved) continue;
        EXPECT_EQ(last->prefabIndex, 1);
        // A car without a HealthComp is saved too, with health 0, so 0 in a record does not mean
        // burnt.
        EXPECT_EQ(last->health.health, c.savedHealth);
        EXPECT_NEAR(glm::distance(last->position, g.ObjectOf(car).GetTransform().Position()), 0.0f, 1e-4f);
        EXPECT_TRUE(g.prefs->HasKey(g.saveData.PrefsKey())) << "saved at once";
    }
}
