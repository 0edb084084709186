/*
 * Follows a fast body through a soft wall, from baking to contact changes. The bake systems turn
 * source components into records keyed by physics instance ids, the contact hook finds those
 * records by the ids in a contact pair and softens its contacts, and the check system counts the
 * body's timer down. The hook tests feed it hand-made batches, the bake test uses real colliders
 * without stepping physics, and the last test runs the bakes and the hook in a stepped world.
 * Records must be baked before a step for the hook to find them.
 */
#include "core/config/GameConfig.h"
#include "core/physics/PenetrationBodyBakeSystem.h"
#include "core/physics/PenetrationCheckSystem.h"
#include "core/physics/PenetrationCollidersBakeSystem.h"
#include "core/physics/PenetrationComponents.h"
#include "core/physics/PenetrationPhysicsSystem.h"
#include "host/ecs/Systems.h"
#include "host/log/Log.h"
#include "host/physics/BoxCollider.h"
#include "host/physics/PhysicsScene.h"
#include "host/physics/SphereCollider.h"
#include "host/scene/Engine.h"
#include "host/time/Time.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Kestrine;
using Host::Ecs::Entity;

namespace {

// The batches are made by hand, so these ids only have to differ from each other and from the
// unknown ids 555 and 99 used below.
constexpr int32_t kCollider = 100;
constexpr int32_t kBody = 7;

// Holds one collider record and one body record written directly, without the bake systems, so
// that each test sets speed and timer itself and nothing overwrites them.
struct HookFixture : ::testing::Test {
    Host::Ecs::World world;
    Host::Ecs::Systems systems{world};
    // Not an owner: the object belongs to `systems`, and the pointer is good only as long as that
    // lives.
    PenetrationPhysicsSystem* hook = nullptr;
    Entity body = -1;

    void SetUp() override {
        auto system = std::make_unique<PenetrationPhysicsSystem>();
        // Taken before the move, which leaves the unique_ptr empty.
        hook = system.get();
        systems.Add(std::move(system));
        {
            Host::LogCapture quiet; // no physics offered here: the fake batches stand in
            systems.Init();
        }
        Entity c = world.NewEntity();
        // The order here is id, speed threshold 5, impulse cap 2, friction 0.3. The source
        // component in the bake test lists the same settings with the threshold last.
        world.GetPool<PenetrationColliderModificatorComp>().Add(c) = {kCollider, 5.0f, 2.0f, 0.3f};
        body = world.NewEntity();
        world.GetPool<PenetrationRigidbodyComp>().Add(body);
        // The zero timer means that no softening is running at the start.
        world.GetPool<PenetrationRigidbodyModificatorComp>().Add(body) = {kBody, Host::Vector3(0.0f), 0.0f};
    }
    // Returns a reference into the pool, so a test can write the velocity before calling the hook
    // and read the timer the hook has written.
    PenetrationRigidbodyModificatorComp& Record() {
        return world.GetPool<PenetrationRigidbodyModificatorComp>().Get(body);
    }

    // Builds a pair with the body on the first side and the collider on the other. Each contact
    // value differs from what softening writes, for example bounciness 0.8 against 0, so a skipped
    // field shows up in Softened.
    static Host::ModifiableContactPair Pair(int32_t firstBody, int32_t secondCollider, int contacts) {
        Host::ModifiableContactPair p;
        p.bodyInstanceId = firstBody;
        p.otherColliderInstanceId = secondCollider;
        for (int i = 0; i < contacts; ++i) {
            Host::ModifiableContact c;
            c.bounciness = 0.8f;
            c.separation = -0.1f;
            c.staticFriction = c.dynamicFriction = 0.9f;
            // No limit on the impulse, so the record's cap of 2 is a visible change.
            c.maxImpulse = std::numeric_limits<float>::infinity();
            c.targetVelocity = Host::Vector3(1, 2, 3);
            p.contacts.push_back(c);
        }
        return p;
    }
    // Exact comparison works because the hook assigns these values and doesn't compute them. Every
    // contact of the pair must have been changed, not just the first.
    static bool Softened(const Host::ModifiableContactPair& p) {
        for (const auto& c : p.contacts)
            if (c.bounciness != 0 || c.separation != 0 || c.maxImpulse != 2.0f || c.staticFriction != 0.3f ||
                c.dynamicFriction != 0.3f || c.targetVelocity != Host::Vector3(0.0f))
                return false;
        // A pair without contacts would pass the loop unchecked, so it counts as not softened.
        return !p.contacts.empty();
    }
    static bool Untouched(const Host::ModifiableContactPair& p) {
        for (const auto& c : p.contacts)
            if (c.bounciness != 0.8f || c.separation != -0.1f || c.maxImpulse != std::numeric_limits<float>::infinity())
                return false;
        return true;
    }
};

} // namespace

// The speed is the length of the velocity: (0, -6, 0) gives 6, which passes 5 although its only
// component is negative. One qualifying pair sets the timer to 1.
TEST_F(HookFixture, FastArrivalSoftensAndStartsTheTimer) {
    Record().velocity = Host::Vector3(0, -6, 0); // above the threshold 5
    std::vector<Host::ModifiableContactPair> batch = {Pair(kBody, kCollider, 2)};
    hook->PhysicsOnContactModifyEvent(nullptr, batch);
    EXPECT_TRUE(Softened(batch[0]));
    EXPECT_FLOAT_EQ(Record().penetrationTimer, 1.0f);
}

// Softening has two ways in: a speed above the threshold or a timer above zero. At speed 1 only
// the second can apply, and using it winds the timer back up from 0.2 to 1.
TEST_F(HookFixture, SlowArrivalIsLeftAloneUnlessTheTimerRuns) {
    Record().velocity = Host::Vector3(0, -1, 0);
    std::vector<Host::ModifiableContactPair> batch = {Pair(kBody, kCollider, 2)};
    hook->PhysicsOnContactModifyEvent(nullptr, batch);
    EXPECT_TRUE(Untouched(batch[0]));
    EXPECT_FLOAT_EQ(Record().penetrationTimer, 0.0f);

    Record().penetrationTimer = 0.2f; // still running from an earlier hit
    batch = {Pair(kBody, kCollider, 1)};
    hook->PhysicsOnContactModifyEvent(nullptr, batch);
    EXPECT_TRUE(Softened(batch[0]));
    EXPECT_FLOAT_EQ(Record().penetrationTimer, 1.0f);
}

TEST_F(HookFixture, OnlyTheBodyFirstOrientationAndKnownIdsCount) {
    // Well above the threshold, so only the ids can be the reason that a pair is left alone.
    Record().velocity = Host::Vector3(0, -9, 0);
    std::vector<Host::ModifiableContactPair> batch = {
        Pair(kCollider, kBody, 1), // reversed
        Pair(kBody, 555, 1),       // an unbaked collider
        Pair(99, kCollider, 1),    // an unbaked body
    };
    // Completes the reversed pair: the collider is now fully on the first side and the body on the
    // other. The hook still has to ignore it.
    batch[0].colliderInstanceId = kCollider;
    hook->PhysicsOnContactModifyEvent(nullptr, batch);
    for (const auto& p : batch) EXPECT_TRUE(Untouched(p));
    // A pair that misses must not start the timer either, or the next slow contact would be
    // softened.
    EXPECT_FLOAT_EQ(Record().penetrationTimer, 0.0f);

    batch = {Pair(kBody, kCollider, 0)}; // no points: the timer starts, nothing to change
    hook->PhysicsOnContactModifyEvent(nullptr, batch);
    EXPECT_FLOAT_EQ(Record().penetrationTimer, 1.0f);
}

// After five frames the timer is 1 - 0.625 = 0.375, after ten it is 1 - 1.25 = -0.25. It may stay
// below zero, since the hook takes only a positive timer as running.
TEST(PenetrationCheck, TimerCountsDownByScaledTimeWithoutClamping) {
    Host::Ecs::World world;
    Host::Ecs::Systems systems(world);
    Host::Time time;
    time.SetTimeScale(0.5f);
    systems.Inject(time);
    systems.Add<PenetrationCheckSystem>();
    systems.Init();
    Entity e = world.NewEntity();
    world.GetPool<PenetrationRigidbodyModificatorComp>().Add(e).penetrationTimer = 1.0f;
    for (int i = 0; i < 5; ++i) {
        time.BeginFrame(0.25); // 0.125 of game time
        systems.Run();
    }
    EXPECT_NEAR(world.GetPool<PenetrationRigidbodyModificatorComp>().Get(e).penetrationTimer, 1.0f - 5 * 0.125f, 1e-5f);
    for (int i = 0; i < 5; ++i) {
        time.BeginFrame(0.25);
        systems.Run();
    }
    EXPECT_LT(world.GetPool<PenetrationRigidbodyModificatorComp>().Get(e).penetrationTimer, 0.0f);
}

// Two sources share one box: the first takes the config's settings, the second its own. A second
// run after changes to config, velocity and timer shows which values are baked once and which are
// refreshed.
TEST(PenetrationBake, SettingsComeFromConfigOrOverrideAndAreTakenOnce) {
    Host::Engine engine;
    Host::PhysicsScene physics(engine);
    Host::SceneObject& wall = engine.GetScene().CreateObject("Wall");
    Host::BoxCollider& box = wall.AddBehaviour<Host::BoxCollider>();
    Host::SceneObject& ball = engine.GetScene().CreateObject("Ball");
    Host::Rigidbody& rb = ball.AddBehaviour<Host::Rigidbody>();
    ball.AddBehaviour<Host::SphereCollider>();
    rb.SetVelocity(Host::Vector3(3, 0, 0));

    Host::Ecs::World world;
    Host::Ecs::Systems systems(world);
    GameConfig config;
    config.destructiblesConfig.maxImpulse = 11;
    config.destructiblesConfig.friction = 0.5f;
    config.destructiblesConfig.speedThreshold = 4;
    systems.Inject(config);
    systems.Add<PenetrationCollidersBakeSystem>();
    systems.Add<PenetrationBodyBakeSystem>();
    systems.Init();

    Entity global = world.NewEntity();
    // The override flag keeps its default here, so this record gets 11, 0.5 and 4 from the config.
    world.GetPool<PenetrationColliderComp>().Add(global).collider = wall.GetHandle<Host::BoxCollider>();
    Entity own = world.NewEntity();
    auto& ownSource = world.GetPool<PenetrationColliderComp>().Add(own);
    // In order: handle, override flag, impulse cap 1, friction 0.25, threshold 9.
    ownSource = {wall.GetHandle<Host::BoxCollider>(), true, 1, 0.25f, 9};
    Entity bodyEntity = world.NewEntity();
    world.GetPool<PenetrationRigidbodyComp>().Add(bodyEntity).rigidbody = ball.GetHandle<Host::Rigidbody>();
    systems.Run();

    auto& baked = world.GetPool<PenetrationColliderModificatorComp>();
    EXPECT_EQ(baked.Get(global).instanceId, box.InstanceId());
    EXPECT_FLOAT_EQ(baked.Get(global).maxImpulse, 11);
    EXPECT_FLOAT_EQ(baked.Get(global).friction, 0.5f);
    EXPECT_FLOAT_EQ(baked.Get(global).speedThreshold, 4);
    EXPECT_FLOAT_EQ(baked.Get(own).maxImpulse, 1);
    EXPECT_FLOAT_EQ(baked.Get(own).friction, 0.25f);
    EXPECT_FLOAT_EQ(baked.Get(own).speedThreshold, 9);
    // Baking also flags the collider itself, as the physics world offers only flagged colliders'
    // contacts for modification.
    EXPECT_TRUE(box.HasModifiableContacts());
    auto& bodyRecord = world.GetPool<PenetrationRigidbodyModificatorComp>().Get(bodyEntity);
    EXPECT_EQ(bodyRecord.instanceId, rb.InstanceId());
    EXPECT_EQ(bodyRecord.velocity, Host::Vector3(3, 0, 0));

    config.destructiblesConfig.maxImpulse = 99; // too late for the baked collider
    bodyRecord.penetrationTimer = 0.5f;
    rb.SetVelocity(Host::Vector3(0, 1, 0));
    systems.Run();
    EXPECT_FLOAT_EQ(baked.Get(global).maxImpulse, 11);
    // Fetched again, so the checks don't depend on the earlier reference surviving the run.
    auto& refreshed = world.GetPool<PenetrationRigidbodyModificatorComp>().Get(bodyEntity);
    EXPECT_EQ(refreshed.velocity, Host::Vector3(0, 1, 0));
    EXPECT_FLOAT_EQ(refreshed.penetrationTimer, 0.5f); // only the velocity is refreshed
}

TEST(PenetrationPhysics, AFastBodyPushesThroughAFlaggedWallInTheRealWorld) {
    Host::Engine engine;
    Host::PhysicsScene physics(engine);
    physics.World().SetGravity(Host::Vector3(0.0f));
    Host::SceneObject& wall = engine.GetScene().CreateObject("Wall");
    wall.GetTransform().SetPosition(Host::Vector3(2, 0, 0));
    wall.AddBehaviour<Host::BoxCollider>().SetSize(Host::Vector3(0.2f, 4, 4));
    Host::SceneObject& ball = engine.GetScene().CreateObject("Ball");
    Host::Rigidbody& rb = ball.AddBehaviour<Host::Rigidbody>();
    ball.AddBehaviour<Host::SphereCollider>();
    rb.SetVelocity(Host::Vector3(8, 0, 0));

    Host::Ecs::World world;
    Host::Ecs::Systems systems(world);
    GameConfig config;
    config.destructiblesConfig = {0, 0, 0, 0.0f, 0.0f, 5.0f}; // no impulse at all once softened
    systems.Inject(config);
    systems.Inject(physics);
    systems.Add<PenetrationCollidersBakeSystem>();
    systems.Add<PenetrationBodyBakeSystem>();
    systems.Add<PenetrationPhysicsSystem>();
    systems.Init();
    Entity c = world.NewEntity();
    world.GetPool<PenetrationColliderComp>().Add(c).collider = wall.GetHandle<Host::BoxCollider>();
    Entity b = world.NewEntity();
    world.GetPool<PenetrationRigidbodyComp>().Add(b).rigidbody = ball.GetHandle<Host::Rigidbody>();
    for (int i = 0; i < 40; ++i) {
        // The systems run before the engine frame, so the first step already finds baked records
        // and each later one a fresh velocity.
        systems.Run();
        engine.RunFrame(1.0 / 50.0);
    }
    EXPECT_GT(ball.GetTransform().Position().x, 3.0f); // went through
    // Still exactly 1, because no PenetrationCheckSystem is added here to count it down.
    EXPECT_FLOAT_EQ(world.GetPool<PenetrationRigidbodyModificatorComp>().Get(b).penetrationTimer, 1.0f);
    // Destroying the systems has to take the hook out of the physics world, which would otherwise
    // go on calling into them.
    systems.Destroy();
    EXPECT_EQ(physics.World().ContactModifyHookCount(), 0);
}
