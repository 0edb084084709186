/*
 * Checks how physics callbacks become event entities in the ECS world and how systems use them up.
 * Checker behaviours on a zone or floor receive the callback, look for a ColliderMonoEntity on the
 * other object and write a report into the world that the static EcsPhysicsEvents::EcsWorld points
 * to. Reports stay until a system group deletes them, so the group that does it decides how long
 * they are seen. The later tests run PhysicsTriggerSystem on these reports to wake and freeze
 * props.
 */
#include "core/bridge/ColliderMonoEntity.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/bridge/MonoEntity.h"
#include "core/data/DestructibleComp.h"
#include "core/physics/EcsPhysicsEvents.h"
#include "core/physics/EcsPhysicsExtensions.h"
#include "core/physics/OnCollisionEnterChecker.h"
#include "core/physics/OnTriggerEnterChecker.h"
#include "core/physics/OnTriggerExitChecker.h"
#include "core/physics/OnTriggerStayChecker.h"
#include "core/physics/PhysicsInteractionComps.h"
#include "core/physics/PhysicsTriggerSystem.h"
#include "core/physics/VisibleChecker.h"
#include "host/ecs/Systems.h"
#include "host/physics/BoxCollider.h"
#include "host/physics/PhysicsScene.h"
#include "host/physics/Rigidbody.h"
#include "host/physics/SphereCollider.h"
#include "host/scene/Engine.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Kestrine;

namespace {

// Runs a callback in FixedUpdate (the physics-step group) or Update (the frame group).
struct GroupDriver : Host::Behaviour {
    std::function<void()> fixed, frame;
    void FixedUpdate() override {
        // Calling an empty std::function throws, and the driver is attached to its object before
        // its callbacks are set.
        if (fixed) fixed();
    }
    void Update() override {
        if (frame) frame();
    }
};

// Moves its object to `target` at the start of physics step `atStep`.
struct MoveAtStep : Host::Behaviour {
    int atStep = 0, steps = 0;
    Host::Vector3 target{0.0f};
    void FixedUpdate() override {
        // The count is raised before the comparison, so steps are numbered from 1 and an atStep of
        // 0 doesn't match on the first step. Equality makes it a single move. It happens before
        // the step is simulated, so a zone reports the arrival in that same step.
        if (++steps == atStep) GetTransform().SetPosition(target);
    }
};

// The engine has to be declared first, since the physics scene is built from it and `scene` refers
// into it.
struct BridgeFixture : ::testing::Test {
    Host::Engine engine;
    Host::PhysicsScene physics{engine};
    Host::Scene& scene = engine.GetScene();
    Host::Ecs::World world;

    void SetUp() override {
        // Without gravity a body moves only when a test places it or gives it a velocity.
        physics.World().SetGravity(Host::Vector3(0.0f));
        // The checkers have no world of their own and report through this pointer. While it is
        // null they stay silent.
        EcsPhysicsEvents::EcsWorld = &world;
    }
    // The pointer is static and outlives the fixture, so it would otherwise dangle once `world` is
    // destroyed.
    void TearDown() override { EcsPhysicsEvents::EcsWorld = nullptr; }

    // Gives the object an entity and links both ways: the entity gets the object's handle in
    // GameObjectComp, and the MonoEntity gets the world and entity through Make. Checkers can name
    // a sender only for a bound object.
    MonoEntity& Bind(Host::SceneObject& object) {
        MonoEntity& mono = object.AddBehaviour<MonoEntity>();
        Host::Ecs::Entity e = world.NewEntity();
        world.GetPool<GameObjectComp>().Add(e).GameObject = object.Handle();
        mono.Make(world, e);
        return mono;
    }
    Host::ComponentHandle<MonoEntity> HandleOf(MonoEntity& mono) { return mono.Object().GetHandle<MonoEntity>(); }
    // A trigger zone reporting enter, stay and exit for its own entity.
    Host::SceneObject& Zone(const Host::Vector3& at, const Host::Vector3& size) {
        Host::SceneObject& zone = scene.CreateObject("Zone");
        zone.GetTransform().SetPosition(at);
        zone.AddBehaviour<Host::BoxCollider>().SetSize(size);
        // A trigger reports overlaps without pushing anything, so a mover can stand inside it.
        zone.GetBehaviour<Host::BoxCollider>()->SetTrigger(true);
        // All three checkers share this one entity as their sender.
        MonoEntity& mono = Bind(zone);
        zone.AddBehaviour<OnTriggerEnterChecker>().monoEntity = HandleOf(mono);
        zone.AddBehaviour<OnTriggerStayChecker>().monoEntity = HandleOf(mono);
        zone.AddBehaviour<OnTriggerExitChecker>().monoEntity = HandleOf(mono);
        return zone;
    }
    // A kinematic ball that belongs to an entity (or not).
    Host::SceneObject& Mover(const Host::Vector3& at, bool owned = true) {
        Host::SceneObject& mover = scene.CreateObject("Mover");
        mover.GetTransform().SetPosition(at);
        // Kinematic, so that tests can place it by its transform. Those that need an impact switch
        // this off afterwards.
        mover.AddBehaviour<Host::Rigidbody>().SetKinematic(true);
        mover.AddBehaviour<Host::SphereCollider>().SetRadius(0.25f);
        // An unowned mover gets neither an entity nor a ColliderMonoEntity, so a checker can't
        // tell whom it met.
        if (owned) mover.AddBehaviour<ColliderMonoEntity>().monoEntity = HandleOf(Bind(mover));
        return mover;
    }
    int Count(auto& pool) { return pool.GetCount(); }
};

} // namespace

// Enters are deleted by the frame group, so they add up over all steps since the last frame. Stays
// are deleted by the physics group at the start of each step, so a frame finds those of the latest
// step only.
TEST_F(BridgeFixture, FrameSeesEntersOfEveryStepButStaysOfTheLastOnly) {
    // Reaches from -2 to 2 on each axis: the targets 1 and -1 lie inside, the starts at 10 and 20
    // outside.
    Zone(Host::Vector3(0.0f), Host::Vector3(4.0f));
    Mover(Host::Vector3(0.0f)); // inside from step 1
    auto& b = Mover(Host::Vector3(10, 0, 0)).AddBehaviour<MoveAtStep>();
    b.atStep = 2;
    b.target = Host::Vector3(1, 0, 0);
    Host::SceneObject& c = Mover(Host::Vector3(20, 0, 0));
    auto& moveC = c.AddBehaviour<MoveAtStep>();
    moveC.atStep = 4;
    moveC.target = Host::Vector3(-1, 0, 0);

    Host::Ecs::Systems physicsGroup(world);
    // FixedUpdate comes before the step's contact reports, so this removes the stays of the
    // previous step and not those about to be written.
    physicsGroup.DelHere<OnTriggerStayEvent>();
    physicsGroup.Init();
    Host::Ecs::Systems frameGroup(world);
    // Starting at -1 shows up a probe that never ran, which 0 would hide.
    int enters = -1, stays = -1;
    struct Probe : Host::Ecs::IRunSystem {
        int* enters;
        int* stays;
        void Run(Host::Ecs::Systems& s) override {
            *enters = s.GetPool<OnTriggerEnterEvent>().GetCount();
            *stays = s.GetPool<OnTriggerStayEvent>().GetCount();
            // Checked here because the reports are gone once the group has finished.
            for (auto e : s.GetPool<OnTriggerEnterEvent>().GetEntities())
                EXPECT_TRUE(EcsPhysicsExtensions::IsValid(s.GetPool<OnTriggerEnterEvent>().Get(e)));
        }
    };
    auto probe = std::make_unique<Probe>();
    probe->enters = &enters;
    probe->stays = &stays;
    // Added ahead of the deletions below. The other way round it would always count 0 enters.
    frameGroup.Add(std::move(probe), "Probe");
    frameGroup.DelHere<OnTriggerEnterEvent>().DelHere<OnTriggerExitEvent>();
    frameGroup.Init();
    GroupDriver& driver = scene.CreateObject("Runner").AddBehaviour<GroupDriver>();
    // Both callbacks refer to locals of this test while the driver stays in the scene, so no frame
    // may run after the test returns.
    driver.fixed = [&] { physicsGroup.Run(); };
    driver.frame = [&] { frameGroup.Run(); };

    engine.RunFrame(0.04); // steps 1 and 2: A enters, then A stays and B enters
    EXPECT_EQ(enters, 2);
    EXPECT_EQ(stays, 1);
    engine.RunFrame(0.04); // steps 3 and 4: A, B stay; then A, B stay and C enters
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(stays, 2);
    engine.RunFrame(0.005); // no step: the stays of step 4 are seen again
    EXPECT_EQ(enters, 0);
    EXPECT_EQ(stays, 2);
}

// Each half sets up the same contact twice, once without what a report
// needs and once with it, so a silence means the missing piece and not a
// contact that never happened.
TEST_F(BridgeFixture, ReportsNeedAColliderMonoEntityAndAStartedRunner) {
    Zone(Host::Vector3(0.0f), Host::Vector3(4.0f));
    Mover(Host::Vector3(0.0f), false); // no ColliderMonoEntity
    engine.RunFrame(0.02);
    EXPECT_EQ(world.GetPool<OnTriggerEnterEvent>().GetCount(), 0);
    Host::SceneObject& owned = Mover(Host::Vector3(1, 0, 0)); // a like ball, owned
    engine.RunFrame(0.02);
    auto& enters = world.GetPool<OnTriggerEnterEvent>();
    // The unowned ball is still in the zone, so this one report can come only from the owned one.
    // The assert also guards the index 0 below.
    ASSERT_EQ(enters.GetCount(), 1);
    EXPECT_EQ(enters.Get(enters.GetEntities()[0]).ColliderMonoEntity.Get(), owned.GetBehaviour<MonoEntity>());

    // A ball dropped on a floor, with the runner stopped and then started.
    const auto drop = [&](float x) {
        Host::SceneObject& floor = scene.CreateObject("Floor");
        floor.GetTransform().SetPosition(Host::Vector3(x, 0, 0));
        floor.AddBehaviour<Host::BoxCollider>().SetSize(Host::Vector3(4, 1, 4));
        floor.AddBehaviour<OnCollisionEnterChecker>().monoEntity = HandleOf(Bind(floor));
        // The floor's top is at 0.5 and the ball's lowest point at 0.7 - 0.25 = 0.45, so they
        // already touch when the first step runs.
        Host::SceneObject& ball = Mover(Host::Vector3(x, 0.7f, 0));
        // Simulated instead of kinematic, so that it really collides with the floor.
        ball.GetBehaviour<Host::Rigidbody>()->SetKinematic(false);
        ball.GetBehaviour<Host::Rigidbody>()->SetVelocity(Host::Vector3(0, -5, 0));
        engine.RunFrame(0.1);
    };
    EcsPhysicsEvents::EcsWorld = nullptr; // the runner has not started
    // The two drops are 20 apart, so neither ball can reach the other's floor.
    drop(20.0f);
    EXPECT_EQ(world.GetPool<OnCollisionEnterEvent>().GetCount(), 0);
    EcsPhysicsEvents::EcsWorld = &world; // started
    drop(40.0f);
    // A contact that began while the pointer was null is not reported late, or this would be 2.
    EXPECT_EQ(world.GetPool<OnCollisionEnterEvent>().GetCount(), 1);
}

TEST_F(BridgeFixture, CollisionEnterCarriesTheSendersRecord) {
    Host::SceneObject& floor = scene.CreateObject("Floor");
    floor.GetTransform().SetPosition(Host::Vector3(0, -0.5f, 0));
    floor.AddBehaviour<Host::BoxCollider>().SetSize(Host::Vector3(10, 1, 10));
    MonoEntity& floorMono = Bind(floor);
    floor.AddBehaviour<OnCollisionEnterChecker>().monoEntity = HandleOf(floorMono);
    // The floor's top is at 0 and the ball's lowest point at 0.05. At speed 3 it moves 0.06 in a
    // step of 0.02 s, so it arrives almost at once.
    Host::SceneObject& ball = Mover(Host::Vector3(0, 0.3f, 0));
    ball.GetBehaviour<Host::Rigidbody>()->SetKinematic(false);
    ball.GetBehaviour<Host::Rigidbody>()->SetVelocity(Host::Vector3(0, -3, 0));
    // Stops at the first report, so the values below describe the impact and not a later contact.
    // The limit of five keeps a missing report from looping forever.
    for (int i = 0; i < 5 && world.GetPool<OnCollisionEnterEvent>().GetCount() == 0; ++i) engine.RunFrame(0.02);
    auto& pool = world.GetPool<OnCollisionEnterEvent>();
    ASSERT_EQ(pool.GetCount(), 1);
    const OnCollisionEnterEvent& e = pool.Get(pool.GetEntities()[0]);
    EXPECT_TRUE(EcsPhysicsExtensions::IsValid(e));
    EXPECT_EQ(e.SenderMonoEntity.Get(), &floorMono);
    EXPECT_EQ(e.ColliderMonoEntity.Get(), ball.GetBehaviour<MonoEntity>());
    EXPECT_EQ(e.SenderGameObject.Get(), &floor);
    // The collision names the other side's collider, here the ball's, and not the sender's own.
    EXPECT_EQ(e.Collision.collider, ball.GetBehaviour<Host::SphereCollider>()->Id());
    ASSERT_FALSE(e.Collision.contacts.empty());
    EXPECT_LT(e.Collision.contacts[0].normal.y, -0.9f); // towards the floor, the sender
    // The relative velocity is the ball's as seen from the floor, so it points the same way as the
    // normal: about (0, -1, 0) times (0, -3, 0), which is 3. The limit 2.5 leaves room for solver
    // tolerance.
    EXPECT_GT(glm::dot(e.Collision.contacts[0].normal, e.Collision.relativeVelocity), 2.5f);
    EXPECT_EQ(world.GetComponentsCount(pool.GetEntities()[0]), 1); // a report entity of its own
}

// Calls the callbacks directly, without rendering. Unlike contact reports, these tags sit on the
// sender's own entity, so a repeated call has to find the tag already there, and a visible and an
// invisible tag can exist together until something deletes them.
TEST_F(BridgeFixture, VisibilityTagsAtMostOneEachOnTheSendersEntity) {
    Host::SceneObject& car = scene.CreateObject("Car");
    MonoEntity& mono = Bind(car);
    VisibleChecker& checker = car.AddBehaviour<VisibleChecker>();
    checker.monoEntity = HandleOf(mono);
    checker.OnBecameVisible();
    checker.OnBecameVisible();
    checker.OnBecameInvisible();
    EXPECT_EQ(world.GetPool<BecameVisibleEvent>().GetCount(), 1);
    EXPECT_TRUE(world.GetPool<BecameVisibleEvent>().Has(mono.Entity()));
    EXPECT_TRUE(world.GetPool<BecameInvisibleEvent>().Has(mono.Entity()));
    // Deleting the entity takes its tags along, so a count above 0 below could come only from the
    // late call.
    world.DelEntity(mono.Entity());
    checker.OnBecameVisible(); // a dead entity is ignored
    EXPECT_EQ(world.GetPool<BecameVisibleEvent>().GetCount(), 0);
}

// The counter holds how many zones the prop is in. An enter wakes the body, and the exit that
// brings the counter to 0 freezes it; between those the system leaves the kinematic flag alone.
TEST_F(BridgeFixture, TriggerZonesWakeAndFreezeDestructibleProps) {
    Host::SceneObject& first = Zone(Host::Vector3(0.0f), Host::Vector3(4.0f));
    Host::SceneObject& second = Zone(Host::Vector3(0.0f), Host::Vector3(6.0f));
    // Only the reports of zones marked this way are meant to count, so each zone's entity gets the
    // component.
    for (Host::SceneObject* z : {&first, &second})
        world.GetPool<PhysicsTriggerComp>().Add(z->GetBehaviour<MonoEntity>()->Entity());
    Host::SceneObject& prop = Mover(Host::Vector3(10, 0, 0));
    Host::Ecs::Entity propEntity = prop.GetBehaviour<MonoEntity>()->Entity();
    world.GetPool<DestructibleComp>().Add(propEntity);
    Host::Rigidbody& body = *prop.GetBehaviour<Host::Rigidbody>();
    body.SetUseGravity(false);

    Host::Ecs::Systems frame(world);
    frame.Add<PhysicsTriggerSystem>();
    // Deleted after the system has read them, so each enter or exit moves the counter once.
    frame.DelHere<OnTriggerEnterEvent>().DelHere<OnTriggerExitEvent>();
    frame.Init();
    // Moves the prop, runs one physics step to produce the reports and then the systems that read
    // them. A simulated body is placed through the rigidbody, which owns its pose, a kinematic one
    // through its transform.
    auto step = [&](const Host::Vector3& at) {
        if (body.IsKinematic())
            prop.GetTransform().SetPosition(at);
        else
            body.SetPositionAndRotation(at, Host::IdentityQuaternion());
        engine.RunFrame(0.02);
        frame.Run();
    };
    // The test adds no counter itself, so this may be called only after the system has handled an
    // enter.
    auto count = [&] { return world.GetPool<PhysicsCounterComp>().Get(propEntity).Count; };

    step(Host::Vector3(0.0f)); // into both zones
    EXPECT_EQ(count(), 2);
    EXPECT_FALSE(body.IsKinematic());
    // The ball's near edge is at 2.5 - 0.25 = 2.25, past the small zone's border at 2 but inside
    // the large one's at 3.
    step(Host::Vector3(2.5f, 0, 0)); // out of the small one only
    EXPECT_EQ(count(), 1);
    EXPECT_FALSE(body.IsKinematic());
    body.SetKinematic(true); // other code freezes it; no new enter, so it stays frozen
    // Crosses no border: the far edge reaches 2.85, still below 3.
    step(Host::Vector3(2.6f, 0, 0));
    EXPECT_TRUE(body.IsKinematic());
    step(Host::Vector3(8, 0, 0)); // out of the second
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(body.IsKinematic());
    // Only the large zone reaches this far, so the count is 1 and not 2.
    step(Host::Vector3(2.5f, 0, 0)); // back in: simulated again
    EXPECT_EQ(count(), 1);
    EXPECT_FALSE(body.IsKinematic());
}

// A prop woken inside a zone is frozen again when the zone, or the prop
// itself, leaves the physics world: the exit still reaches the counter.
TEST_F(BridgeFixture, PropCounterDropsWhenAZoneOrThePropLeavesTheWorld) {
    struct Case {
        const char* name;
        // Gets both objects, so that one signature serves the cases that remove the zone and the
        // one that removes the prop.
        std::function<void(Host::SceneObject& zone, Host::SceneObject& prop)> leave;
    };
    const Case cases[] = {
        {"zone collider disabled",
         [](Host::SceneObject& zone, Host::SceneObject&) {
             zone.GetBehaviour<Host::BoxCollider>()->SetEnabled(false);
         }},
        {"zone object deactivated", [](Host::SceneObject& zone, Host::SceneObject&) { zone.SetActive(false); }},
        {"prop object deactivated", [](Host::SceneObject&, Host::SceneObject& prop) { prop.SetActive(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host::SceneObject& zone = Zone(Host::Vector3(0.0f), Host::Vector3(4.0f));
        world.GetPool<PhysicsTriggerComp>().Add(zone.GetBehaviour<MonoEntity>()->Entity());
        Host::SceneObject& prop = Mover(Host::Vector3(0.0f));
        Host::Ecs::Entity propEntity = prop.GetBehaviour<MonoEntity>()->Entity();
        world.GetPool<DestructibleComp>().Add(propEntity);
        Host::Rigidbody& body = *prop.GetBehaviour<Host::Rigidbody>();
        body.SetUseGravity(false);
        Host::Ecs::Systems frame(world);
        frame.Add<PhysicsTriggerSystem>();
        frame.DelHere<OnTriggerEnterEvent>().DelHere<OnTriggerExitEvent>();
        frame.Init();
        auto run = [&] {
            engine.RunFrame(0.02);
            frame.Run();
        };
        run();
        // The prop has to be counted and awake first, otherwise the 0 and the frozen body below
        // would prove nothing.
        ASSERT_EQ(world.GetPool<PhysicsCounterComp>().Get(propEntity).Count, 1);
        ASSERT_FALSE(body.IsKinematic());

        c.leave(zone, prop);
        run();
        EXPECT_EQ(world.GetPool<PhysicsCounterComp>().Get(propEntity).Count, 0);
        EXPECT_TRUE(body.IsKinematic());
        // A second frame must not deliver the exit again, which would take the counter to -1.
        run();
        EXPECT_EQ(world.GetPool<PhysicsCounterComp>().Get(propEntity).Count, 0);
        // The next case builds at the same spot, so both objects go, and one more run uses up
        // whatever their removal reports.
        scene.Destroy(zone);
        scene.Destroy(prop);
        run();
    }
}
