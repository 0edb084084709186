// What collisions do to cars, people and props, flipping and fire, each
// through real physics: cars driven into each other and into people.
#include "characters/damage/DamageComps.h"
#include "characters/death/DeathComps.h"
#include "characters/shared/CombatComps.h"
#include "core/analytics/AnalyticsComps.h"
#include "core/data/ApplyDestructionComp.h"
#include "core/data/DestructibleComp.h"
#include "core/events/GameEvents.h"
#include "core/physics/PhysicsEventComps.h"
#include "core/spawn/SpawnComps.h"
#include "tests/vehicles/CarGame.h"
#include "vehicles/damage/CarDestructionSystem.h"
#include "vehicles/damage/CarFlipSystem.h"
#include "vehicles/damage/CarHealthSystem.h"
#include "vehicles/damage/CarHitNpcSystem.h"
#include "vehicles/damage/DestructibleCollisionSystem.h"
#include "vehicles/damage/EmptyCarSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace Kestrine;
using Host::Ecs::Entity;

namespace {

// Adds moving cars, a damage count and a bounded wait to CarGame. Tests place their actors first,
// then add the systems with Group, then run frames.
struct DamageGame : Testing::CarGame {
    // A dynamic car without gravity rolling along +x at `speed`.
    Entity Rolling(const std::string& name, const Host::Vector3& at, float speed, bool health = true) {
        // Yaw 90 turns the nose to +x, so the velocity set below drives the car forwards. It must
        // not be kinematic, or collisions would not push it.
        const Entity car = Car(name, {.at = at, .yaw = 90, .health = health, .kinematic = false});
        Host::Rigidbody& body = *Get<CarComp>(car).rigidbody.Get();
        // Without gravity the car needs no ground and keeps its height until it hits something.
        body.SetUseGravity(false);
        body.SetVelocity(Host::Vector3(speed, 0, 0));
        return car;
    }
    int DamageEvents(Entity taker) {
        Host::Ecs::Pool<DamageEvent>* pool = nullptr;
        int count = 0;
        // GetEventBodies sets the pool pointer before the loop body runs, so it is never null
        // where it is read.
        for (Entity e : bus.GetEventBodies<DamageEvent>(pool))
            if (pool->Get(e).takerId == taker) ++count;
        return count;
    }
    // Frames until `done` holds; false if it never does.
    bool FrameUntil(const std::function<bool()>& done, int frames = 60) {
        for (int i = 0; i < frames; ++i) {
            // The frame comes before the check, so even a condition that already holds costs one
            // frame.
            Frame();
            if (done()) return true;
        }
        return false;
    }
};

} // namespace

TEST(CarDestruction, CarsThatCollideAreEachDamagedOnceAndTheDealerIsNamedByTheRule) {
    struct Case {
        std::string name;
        bool rammedHasHealth;
        bool playerDrives;
    };
    const std::vector<Case> cases = {
        {"two cars", true, false},
        {"the player's car rams another", true, true},
        {"the rammed car has no health", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DamageGame g;
        // The other car stands still, so the two close at 15 over the 6 units between their
        // centres.
        const Entity ramming = g.Rolling("Ramming", Host::Vector3(-6, 0, 0), 15);
        const Entity rammed = g.Rolling("Rammed", Host::Vector3(0, 0, 0), 0, c.rammedHasHealth);
        Entity player = -1;
        if (c.playerDrives) {
            // The player stands 30 units aside so that his body takes no part in the crash. He
            // counts as the driver through InCarComp alone, which holds the car both as a plain
            // and as a packed entity.
            player = g.Person("Player", Host::Vector3(0, 0, 30), true);
            InCarComp& seat = g.world->GetPool<InCarComp>().Add(player);
            seat.CarEntity = ramming;
            seat.PackedCarEntity = g.world->PackEntity(ramming);
        }
        g.Group<CarDestructionSystem>();
        ASSERT_TRUE(g.FrameUntil([&] { return g.Has<ApplyDestructionComp>(ramming); })) << "no collision";
        // Both checkers reported the one collision; each car took one hit.
        EXPECT_TRUE(g.Has<ApplyDestructionComp>(rammed));
        EXPECT_GT(g.Get<ApplyDestructionComp>(rammed).radius, 0.5f);
        EXPECT_EQ(g.DamageEvents(ramming), 1);
        EXPECT_EQ(g.DamageEvents(rammed), c.rammedHasHealth ? 1 : 0);
        EXPECT_LT(g.Get<HealthComp>(ramming).health, 100.0f);
        // A car without health is still marked for destruction effects, but it gets no damage
        // event and no dealer record. The checks below read both cars' damage, so this case ends
        // here.
        if (!c.rammedHasHealth) {
            EXPECT_FALSE(g.Has<LastDamageComp>(rammed));
            continue;
        }
        const float lost = 100.0f - g.Get<HealthComp>(rammed).health;
        EXPECT_GT(lost, 10.0f);
        EXPECT_FLOAT_EQ(100.0f - g.Get<HealthComp>(ramming).health, lost) << "one relative speed, one damage";
        // The driver is credited in place of his car: the rammed car's dealer is the player if he
        // drives, otherwise the ramming car. In the other direction the dealer is the rammed car
        // itself.
        Entity credited = -1;
        ASSERT_TRUE(g.world->Unpack(g.Get<LastDamageComp>(rammed).DealerEntity, credited));
        EXPECT_EQ(credited, c.playerDrives ? player : ramming);
        ASSERT_TRUE(g.world->Unpack(g.Get<LastDamageComp>(ramming).DealerEntity, credited));
        EXPECT_EQ(credited, rammed);
        EXPECT_EQ(g.Get<LastDamageComp>(rammed).Reason, EDamageReasonType::CarCollision);
    }
}

TEST(DestructibleCollision, APropThePlayerCannotTouchBreaksOnlyUnderACar) {
    for (const bool byCar : {false, true}) {
        SCOPED_TRACE(byCar ? "a car" : "the player's body");
        DamageGame g;
        Host::SceneObject& crate = g.scene.CreateObject("Crate");
        crate.GetTransform().SetPosition(Host::Vector3(0, 0, 0));
        auto& body = crate.AddBehaviour<Host::Rigidbody>();
        body.SetKinematic(true);
        crate.AddBehaviour<Host::BoxCollider>().SetSize(Host::Vector3(1, 2, 1));
        // The flag is set before Make turns the object into an entity, so the entity starts out
        // with it.
        crate.AddBehaviour<DestructibleLink>().value.playerInteractable = false;
        const Entity prop = g.Make(crate);
        if (byCar) {
            g.Rolling("Car", Host::Vector3(-5, 0, 0), 12);
        } else {
            const Entity player = g.Person("Player", Host::Vector3(-3, 0, 0), true);
            Host::Rigidbody& own = *g.ObjectOf(player).GetBehaviour<Host::Rigidbody>();
            // The player's body is made dynamic so that its velocity carries it into the crate,
            // giving a real contact that must be ignored.
            own.SetKinematic(false);
            own.SetVelocity(Host::Vector3(8, 0, 0));
        }
        g.Group<DestructibleCollisionSystem>();
        // A fixed number of frames is used because in the player's case there is no event to wait
        // for: nothing may break.
        g.Frame(40);
        EXPECT_EQ(g.Has<ApplyDestructionComp>(prop), byCar);
        if (byCar) {
            EXPECT_FALSE(g.Get<ApplyDestructionComp>(prop).skipVfx);
        }
    }
}

TEST(CarFlip, ACarBelowTheThresholdBurnsAfterTheFlipTimeAndOneRightedIsSpared) {
    DamageGame g;
    const Entity car = g.Car("Car", {});
    const Entity put = g.Car("Put Away", {.at = Host::Vector3(10, 0, 0)});
    g.Group<CarHealthSystem, CarFlipSystem>();
    Host::Transform& t = g.ObjectOf(car).GetTransform();
    // A lean whose up vector is exactly at the threshold's height: not flipped.
    // Leaning about both level axes gives enough float values to meet it.
    Host::Quaternion lean = Host::IdentityQuaternion();
    bool found = false;
    for (float a = 0.01f; !found && a < 0.2f; a += 0.001f) {
        // For a unit quaternion (w, a, 0, b) the up vector's height is 1 - 2(a² + b²), so a² + b²
        // = 0.35 gives 0.3. With a = 0.01, b is about 0.5915. The small factor starts b about
        // three floats below that, and nextafter then walks it up past the value until the height
        // matches exactly.
        float b = std::sqrt(0.35f - a * a) * (1.0f - 3e-7f);
        for (int step = 0; !found && step < 8; ++step, b = std::nextafter(b, 1.0f)) {
            lean = Host::Quaternion(std::sqrt(1.0f - a * a - b * b), a, 0, b);
            t.SetRotation(lean);
            found = t.Up().y == CarFlipSystem::FlipDotThresh;
        }
    }
    ASSERT_TRUE(found) << "no lean has the threshold's height in floats";
    g.Frame();
    // The lean equals the threshold and the car is not flipped, so flipping needs a height
    // strictly below it.
    EXPECT_FALSE(g.Has<CarFlipComp>(car));

    // On its side: flipped; righted: spared.
    t.SetRotation(Host::Euler(Host::Vector3(0, 0, 90)));
    g.Frame();
    ASSERT_TRUE(g.Has<CarFlipComp>(car));
    // The same lean, now reached from the flipped state, keeps the car flipped. Leaving that state
    // needs a height strictly above the threshold, so a car resting exactly on it does not change
    // state.
    t.SetRotation(lean);
    g.Frame();
    EXPECT_TRUE(g.Has<CarFlipComp>(car)) << "at the threshold it stays flipped";
    t.SetRotation(Host::IdentityQuaternion());
    g.Frame();
    EXPECT_FALSE(g.Has<CarFlipComp>(car));

    // Flipped for good, beside a flipped car that is put away and skipped.
    Host::SceneObject& away = g.ObjectOf(put);
    away.GetTransform().SetRotation(Host::Euler(Host::Vector3(0, 0, 180)));
    // This frame gives the second car its CarFlipComp while it is still active; only then is it
    // switched off, with a countdown already begun.
    g.Frame();
    ASSERT_TRUE(g.Has<CarFlipComp>(put));
    away.SetActive(false);
    t.SetRotation(Host::Euler(Host::Vector3(0, 0, 180)));
    // Taken after the car is put away and before more frames run, so any later change would be a
    // countdown on an inactive car.
    const float timer = g.Get<CarFlipComp>(put).Timer;
    ASSERT_TRUE(g.FrameUntil([&] { return g.Has<CarFireComp>(car); }));
    EXPECT_FLOAT_EQ(g.Get<CarFlipComp>(put).Timer, timer) << "the car put away was counted down";
    // The end of the flip time empties the health, lights the fire object and removes CarFlipComp,
    // so the countdown cannot fire twice.
    EXPECT_EQ(g.Get<HealthComp>(car).health, 0.0f);
    EXPECT_FALSE(g.Has<CarFlipComp>(car));
    EXPECT_TRUE(g.Get<CarComp>(car).fire.Get()->ActiveSelf());
    EXPECT_TRUE(g.Has<CarDestructionAnalyticsComp>(car));
    // Burnt out: handed to the death systems.
    ASSERT_TRUE(g.FrameUntil([&] { return g.Has<DieComp>(car); }));
    // Burning out switches the fire object off again in the same step that adds DieComp and leaves
    // CarDestroyedEvent on the bus.
    EXPECT_FALSE(g.Get<CarComp>(car).fire.Get()->ActiveSelf());
    EXPECT_TRUE(g.bus.HasEvents<CarDestroyedEvent>());
}

TEST(CarHealth, ACarSmokesBelowTheSmokeShare) {
    DamageGame g;
    const Entity car = g.Car("Car", {});
    g.Group<CarHealthSystem>();
    // 41 must stay clear and 40 must smoke, so the boundary value itself counts as smoking. It is
    // still far from the fire, which the last check confirms.
    g.Get<HealthComp>(car).health = 41;
    g.Frame();
    EXPECT_FALSE(g.Get<CarComp>(car).smoke.Get()->ActiveSelf());
    g.Get<HealthComp>(car).health = 40;
    g.Frame();
    EXPECT_TRUE(g.Get<CarComp>(car).smoke.Get()->ActiveSelf());
    EXPECT_FALSE(g.Has<CarFireComp>(car));
}

TEST(CarHitNpc, AHardHitKnocksDownAtTheLimitAndASoftOneOnlyTouches) {
    struct Case {
        std::string name;
        float speed;
        bool atTheLimit; // the limit set to exactly this hit's min(t, u)
        bool knocked;
    };
    const std::vector<Case> cases = {
        {"a fast car", 12, false, true},
        {"a hit exactly at the limit", 8, true, true},
        {"a slow car", 3, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DamageGame g;
        const Entity walker = g.Person("Walker", Host::Vector3(0, 0, 0), false, false);
        const Entity car = g.Rolling("Car", Host::Vector3(-5, 0, 0), c.speed);
        float seen = -1; // n . relative velocity of the hit the walker received
        // The probe measures the hit that really happened, because the contact normal and the
        // car's speed after the impact are not known beforehand. It is registered before
        // CarHitNpcSystem, since the limit has to be set before that system judges the same event.
        g.engine.AddStage(Host::FramePhase::Simulate, "hit probe", [&](Host::Engine&) {
            auto& events = g.world->GetPool<OnCollisionEnterEvent>();
            for (Entity e : events.GetEntities()) {
                const OnCollisionEnterEvent& event = events.Get(e);
                // Both sides of a contact can report it, so only the walker's own event counts.
                // One without contacts has no normal to read.
                if (event.SenderMonoEntity.Get()->Entity() != walker || event.Collision.contacts.empty()) continue;
                const Host::Vector3 n = event.Collision.contacts[0].normal;
                seen = glm::dot(n, event.Collision.relativeVelocity);
                const float u = std::abs(glm::dot(n, g.Get<CarComp>(car).rigidbody.Get()->Velocity()));
                // A hit is as strong as the smaller of its two speeds along the normal. Setting
                // the limit to exactly that number shows that a hit equal to the limit knocks
                // down.
                if (c.atTheLimit) g.config.carHitSpeedLimit = std::min(seen, u);
            }
        });
        g.Group<CarHitNpcSystem>();
        // Waiting stops in the frame of the hit, so the checks see its direct result. If no hit
        // comes, seen stays at -1 and the next line fails.
        g.FrameUntil([&] { return seen >= 0; });
        ASSERT_GT(seen, 0.0f) << "a hit received has n . relative velocity > 0";
        EXPECT_EQ(g.Has<ActiveRagDollComp>(walker), c.knocked);
        EXPECT_EQ(g.Has<SleepComp>(walker), c.knocked);
        // The two outcomes exclude each other: a hard hit gives ragdoll and sleep, a soft one only
        // the contact mark that the push test builds on.
        EXPECT_EQ(g.Has<InContactWithCar>(walker), !c.knocked);
        if (!c.knocked) continue;
        EXPECT_FLOAT_EQ(g.Get<ActiveRagDollComp>(walker).Time, g.config.npcRagDollTime);
        EXPECT_LT(g.Get<HealthComp>(walker).health, 100.0f);
        EXPECT_EQ(g.Get<LastDamageComp>(walker).Reason, EDamageReasonType::CarCollision);
        EXPECT_EQ(g.world->GetPool<PanicCommandComp>().GetCount(), 1);
        EXPECT_EQ(g.DamageEvents(walker), 1);
    }
}

TEST(EmptyCar, AParkedCarLeavesTrafficForGoodAndStandsOnItsWheels) {
    DamageGame g;
    const Entity car = g.Car("Parked", {.empty = false, .traffic = true});
    // EmptyCarComp is the request to park and is gone after the frame. The police and passenger
    // components are added so that their removal can be seen.
    g.world->GetPool<EmptyCarComp>().Add(car);
    g.world->GetPool<PoliceUnitComp>().Add(car);
    g.world->GetPool<CarPassengersComp>().Add(car).count = 2;
    g.Group<EmptyCarSystem>();
    g.Frame();
    const CarComp& comp = g.Get<CarComp>(car);
    EXPECT_TRUE(comp.empty);
    EXPECT_FALSE(comp.trafficCar.Get());
    EXPECT_FALSE(g.ObjectOf(car).GetBehaviour<Host::TrafficVehicle>()) << "destroyed";
    // The two wheel sets swap: the one used in traffic goes off and the one for the driven car
    // comes on.
    EXPECT_FALSE(comp.wheels.Get()->ActiveSelf());
    EXPECT_TRUE(comp.wheelsControl.Get()->ActiveSelf());
    EXPECT_FALSE(comp.car.Get()->Enabled()) << "enabled only when someone takes it";
    EXPECT_FALSE(g.Has<EmptyCarComp>(car));
    EXPECT_FALSE(g.Has<PoliceUnitComp>(car));
    EXPECT_FALSE(g.Has<CarPassengersComp>(car));
}

TEST(CarHitNpc, APushOfNpcPushRagdollTimeKnocksAnNpcDownNeverThePlayer) {
    // The car noses into the person at walking pace (a soft contact), then
    // speeds up to `speed` and keeps pushing him along.
    struct Case {
        std::string name;
        bool player;
        float speed;
        bool knocked;
    };
    const std::vector<Case> cases = {
        {"an NPC pushed above the limit", false, 9, true},
        {"the player pushed the same way", true, 9, false},
        {"an NPC pushed below the limit", false, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DamageGame g;
        const Entity person = g.Person("Pushed", Host::Vector3(0, 0, 0), c.player, false);
        const Entity car = g.Rolling("Car", Host::Vector3(-3.0f, 0, 0), 1.5f);
        Host::Rigidbody& body = *g.Get<CarComp>(car).rigidbody.Get();
        g.engine.AddStage(Host::FramePhase::Input, "push", [&](Host::Engine&) {
            // The car gains at most 0.4 per frame, up to the case's speed, and never drops below
            // 1.5, so the person's weight cannot stop it. Unhindered it goes 1.5, 1.9, 2.3 and
            // reaches 9 after 19 frames.
            const float v = std::min(c.speed, body.Velocity().x + 0.4f);
            body.SetVelocity(Host::Vector3(std::max(v, 1.5f), 0, 0));
        });
        double touched = -1, fell = -1; // seconds of game time
        g.engine.AddStage(Host::FramePhase::Render, "watch", [&](Host::Engine&) {
            // Each time is stored once, at the first frame that shows the component; -1 means it
            // has not happened.
            const double now = g.engine.GetTime().TimeSinceStart();
            if (touched < 0 && g.Has<InContactWithCar>(person)) touched = now;
            if (fell < 0 && g.Has<ActiveRagDollComp>(person)) fell = now;
        });
        // The events end with the frame, as the game's cleaners end them.
        g.Group<CarHitNpcSystem, Host::Ecs::Cleaner<OnCollisionEnterEvent>, Host::Ecs::Cleaner<OnCollisionExitEvent>>();
        g.Frame(90);
        const Host::Vector3 moved = g.ObjectOf(person).GetTransform().Position();
        // Guards the cases where nobody falls: without a real push they would pass for the wrong
        // reason.
        ASSERT_GT(moved.x, 5.0f) << "the car did not push him along";
        if (c.player) {
            EXPECT_LT(touched, 0.0) << "the player gets no push contact";
        } else {
            ASSERT_GE(touched, 0.0) << "the first touch was not soft";
        }
        ASSERT_EQ(fell >= 0, c.knocked);
        EXPECT_EQ(g.Has<SleepComp>(person), c.knocked);
        if (!c.knocked) continue;
        // The frame that finds the contact counts its own delta.
        const double pushed = fell - touched + g.delta;
        EXPECT_GE(pushed, CarHitNpcSystem::NpcPushRagdollTime - 1e-3);
        // Time is counted in whole frames, so the fall may come up to one delta after the limit,
        // but no later. The 1e-3 only absorbs rounding.
        EXPECT_LT(pushed, CarHitNpcSystem::NpcPushRagdollTime + g.delta + 1e-3) << "he fell later than the push time";
        EXPECT_FLOAT_EQ(g.Get<ActiveRagDollComp>(person).Time, g.config.npcRagDollTime);
        EXPECT_FLOAT_EQ(g.Get<SleepComp>(person).Time, g.config.npcRagDollTime);
        EXPECT_EQ(g.Get<HealthComp>(person).health, 100.0f) << "a push is no hit";
    }
}
