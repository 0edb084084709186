/*
 * Runs small scenes through the engine loop and checks that the physics world, the colliders and
 * bodies on scene objects, and the callbacks to behaviours agree with one another. A test builds
 * objects, runs frames, then compares transforms, world queries and the counts a recording
 * behaviour has kept. Frame length and fixed step are separate clocks: frames are given in
 * seconds, and the engine fits in as many fixed steps as the elapsed time allows, which is where
 * the expected step counts come from. A PhysicsScene is built on an Engine that must exist first,
 * so the engine is declared ahead of it wherever both appear.
 */
#include "host/physics/BoxCollider.h"
#include "host/physics/MeshCollider.h"
#include "host/physics/PhysicsScene.h"
#include "host/physics/Rigidbody.h"
#include "host/physics/SphereCollider.h"
#include "host/render/ParticleSystem.h"
#include "host/render/RenderStage.h"
#include "host/scene/Engine.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace Host;

namespace {

// Counts callbacks and keeps only the newest argument, so lastOther and lastCollision describe the
// latest event of whatever kind. A test that reads them after an exit sees the exit's partner, not
// that of the enter.
struct Recorder : Behaviour {
    int triggerEnter = 0, triggerStay = 0, triggerExit = 0, collisionEnter = 0, collisionExit = 0;
    ColliderId lastOther = kNoId;
    Collision lastCollision;
    void OnTriggerEnter(ColliderId other) override { ++triggerEnter, lastOther = other; }
    void OnTriggerStay(ColliderId other) override { ++triggerStay, lastOther = other; }
    void OnTriggerExit(ColliderId other) override { ++triggerExit, lastOther = other; }
    void OnCollisionEnter(const Collision& c) override { ++collisionEnter, lastCollision = c; }
    void OnCollisionExit(const Collision& c) override { ++collisionExit, lastCollision = c; }
};

// Member order matters: physics takes engine by reference, so engine must be built before it and,
// members being destroyed in reverse, outlive it. GoogleTest makes a new fixture for each test, so
// no objects or step counts carry over.
struct SceneFixture : ::testing::Test {
    Engine engine;
    PhysicsScene physics{engine};
    Scene& scene = engine.GetScene();

    // The box is 1 high and centred at y = -0.5, which puts its top at y = 0. Resting heights in
    // the tests are therefore just the distance from an object's centre to its underside.
    SceneObject& Floor() {
        SceneObject& floor = scene.CreateObject("Floor");
        floor.GetTransform().SetPosition(Vector3(0, -0.5f, 0));
        floor.AddBehaviour<BoxCollider>().SetSize(Vector3(20, 1, 20));
        return floor;
    }
    // The sphere keeps its default radius; the tests that let a ball settle on the floor expect
    // its centre at y = 0.5.
    SceneObject& Ball(const Vector3& at) {
        SceneObject& ball = scene.CreateObject("Ball");
        ball.GetTransform().SetPosition(at);
        ball.AddBehaviour<Rigidbody>();
        ball.AddBehaviour<SphereCollider>();
        return ball;
    }
};

} // namespace

TEST_F(SceneFixture, BallObjectFallsRestsAndIsToldOfTheFloor) {
    SceneObject& floor = Floor();
    SceneObject& ball = Ball(Vector3(0, 3, 0));
    // Both recorders are attached before the first frame, so the first contact cannot be missed.
    Recorder& onBall = ball.AddBehaviour<Recorder>();
    Recorder& onFloor = floor.AddBehaviour<Recorder>();
    engine.RunHeadless(300); // 5 s at 60 frames per second
    EXPECT_NEAR(ball.GetTransform().Position().y, 0.5f, 0.03f);
    EXPECT_TRUE(ball.GetBehaviour<Rigidbody>()->IsSleeping());
    EXPECT_EQ(onBall.collisionEnter, 1);
    // The floor has no Rigidbody, yet it is told of the contact as well: one touching pair gives
    // one enter on either side.
    EXPECT_EQ(onFloor.collisionEnter, 1);
    ColliderId floorId = floor.GetBehaviour<BoxCollider>()->Id();
    // A collider that is in the world uses its behaviour's instance id as its world id, so either
    // number finds it.
    EXPECT_EQ(floorId, floor.GetBehaviour<BoxCollider>()->InstanceId());
    // The collision names the other side: the ball's record holds the floor's collider, and the
    // floor's record holds the ball's body.
    EXPECT_EQ(onBall.lastCollision.collider, floorId);
    EXPECT_EQ(physics.GetColliderObject(floorId), &floor);
    EXPECT_EQ(physics.GetRigidbody(onFloor.lastCollision.body), ball.GetBehaviour<Rigidbody>());
    // 300 frames at 1/60 s are 5 s, and 5 / 0.02 gives 250 steps. The floor is not counted because
    // it has no body.
    EXPECT_EQ(physics.SummaryLine(), "Physics: 1 simulated bodies, 1 at rest, 0 kinematic, 250 steps");
}

TEST_F(SceneFixture, TriggerZoneTellsBothSidesOnceInOnceOut) {
    SceneObject& zone = scene.CreateObject("Zone");
    zone.AddBehaviour<BoxCollider>().SetTrigger(true);
    Recorder& onZone = zone.AddBehaviour<Recorder>();
    SceneObject& mover = scene.CreateObject("Mover");
    mover.GetTransform().SetPosition(Vector3(-3, 0, 0));
    Rigidbody& body = mover.AddBehaviour<Rigidbody>();
    // Kinematic, so gravity leaves the mover alone and its path is exactly what the loop below
    // sets.
    body.SetKinematic(true);
    mover.AddBehaviour<SphereCollider>().SetRadius(0.25f);
    Recorder& onMover = mover.AddBehaviour<Recorder>();
    // 60 moves of 0.1 carry the mover from x = -3 to x = 3, right through the zone at the origin,
    // so both the entry and the exit happen inside the loop.
    for (int frame = 0; frame < 60; ++frame) {
        mover.GetTransform().Translate(Vector3(0.1f, 0, 0), Space::World);
        engine.RunFrame(1.0 / 50.0); // one fixed step per frame
    }
    EXPECT_EQ(onZone.triggerEnter, 1);
    EXPECT_EQ(onZone.triggerExit, 1);
    EXPECT_EQ(onMover.triggerEnter, 1);
    EXPECT_EQ(onMover.triggerExit, 1);
    // With the zone 1 wide and the sphere's radius 0.25, they overlap while |x| is below 0.75.
    // That is 1.5 of travel, or about 15 steps at 0.1 each, so more than 5 stays leaves a wide
    // margin.
    EXPECT_GT(onZone.triggerStay, 5);
    // Stay is reported to both sides in the same steps, so the counts must match exactly even
    // though the number itself is not pinned down.
    EXPECT_EQ(onZone.triggerStay, onMover.triggerStay);
    EXPECT_EQ(onZone.lastOther, mover.GetBehaviour<SphereCollider>()->Id());
    EXPECT_EQ(onMover.lastOther, zone.GetBehaviour<BoxCollider>()->Id());
}

// However a side leaves the zone's world, both sides hear the exit once:
// the one that stays, and the one that left while it still exists, even on
// an inactive object.
TEST_F(SceneFixture, LeavingTheWorldInsideATriggerTellsBothSidesOfTheExit) {
    // One way of leaving. The leave function is given the object named by zoneLeaves;
    // leaverStillThere is false where that whole object is destroyed, because its Recorder dies
    // with it and must not be read afterwards.
    struct Case {
        const char* name;
        bool zoneLeaves; // else the mover
        std::function<void(Scene&, SceneObject&)> leave;
        bool leaverStillThere;
    };
    const Case cases[] = {
        {"zone collider disabled", true,
         [](Scene&, SceneObject& o) { o.GetBehaviour<BoxCollider>()->SetEnabled(false); }, true},
        {"zone object deactivated", true, [](Scene&, SceneObject& o) { o.SetActive(false); }, true},
        {"zone object destroyed", true, [](Scene& s, SceneObject& o) { s.Destroy(o); }, false},
        {"mover collider destroyed", false,
         [](Scene& s, SceneObject& o) { s.Destroy(*o.GetBehaviour<SphereCollider>()); }, true},
        {"mover object deactivated", false, [](Scene&, SceneObject& o) { o.SetActive(false); }, true},
        {"mover object destroyed", false, [](Scene& s, SceneObject& o) { s.Destroy(o); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine per case keeps counts and leftover contacts of one case out of the next.
        Engine engine;
        PhysicsScene physics(engine);
        Scene& scene = engine.GetScene();
        SceneObject& zone = scene.CreateObject("Zone");
        zone.AddBehaviour<BoxCollider>().SetTrigger(true);
        Recorder& onZone = zone.AddBehaviour<Recorder>();
        SceneObject& mover = scene.CreateObject("Mover");
        mover.AddBehaviour<Rigidbody>().SetKinematic(true);
        mover.AddBehaviour<SphereCollider>().SetRadius(0.25f);
        Recorder& onMover = mover.AddBehaviour<Recorder>();
        // Ids are taken while both colliders are in the world. Afterwards a collider may be
        // destroyed, or switched off and answering kNoId, so it could no longer say what the exit
        // should name.
        ColliderId zoneId = zone.GetBehaviour<BoxCollider>()->Id();
        ColliderId moverId = mover.GetBehaviour<SphereCollider>()->Id();
        // Both objects sit at the origin, so the first step already finds them overlapping and
        // raises the enter that the exit has to pair with.
        engine.RunFrame(1.0 / 50.0);
        ASSERT_EQ(onZone.triggerEnter, 1);

        SceneObject& leaver = c.zoneLeaves ? zone : mover;
        Recorder& stayer = c.zoneLeaves ? onMover : onZone;
        c.leave(scene, leaver);
        engine.RunFrame(1.0 / 50.0); // destroys at the end of this frame
        // The extra frames give the exit time to arrive after a destroy that only takes effect at
        // a frame's end, and would also show a second exit, which the count of exactly 1 rules
        // out.
        engine.RunFrame(1.0 / 50.0);
        engine.RunFrame(1.0 / 50.0);
        EXPECT_EQ(stayer.triggerExit, 1);
        EXPECT_EQ(stayer.lastOther, c.zoneLeaves ? zoneId : moverId);
        // Only a leaver that still exists may be looked at; for a destroyed object the reference
        // to its Recorder would dangle.
        if (c.leaverStillThere) {
            Recorder& left = c.zoneLeaves ? onZone : onMover;
            EXPECT_EQ(left.triggerExit, 1);
            EXPECT_EQ(left.lastOther, c.zoneLeaves ? moverId : zoneId);
        }
    }
}

// Switched off, a collider is out of every query but the world keeps its
// record (switching it on again builds nothing); on again, it stands where
// its object is now, on the body it belongs to; destroyed while off, its
// record goes too.
TEST(PhysicsSceneSwitching, ASwitchedOffColliderComesBackWhereItsObjectIsNow) {
    // One way of switching a collider off and on. Set gets both objects because the switch may be
    // on the part itself or on its parent; onBody puts a Rigidbody on the holder.
    struct Case {
        const char* name;
        bool onBody;
        std::function<void(SceneObject& holder, SceneObject& part, bool on)> set;
    };
    const Case cases[] = {
        {"collider disabled", false,
         [](SceneObject&, SceneObject& p, bool on) { p.GetBehaviour<BoxCollider>()->SetEnabled(on); }},
        {"object deactivated", false, [](SceneObject&, SceneObject& p, bool on) { p.SetActive(on); }},
        {"parent deactivated", false, [](SceneObject& h, SceneObject&, bool on) { h.SetActive(on); }},
        {"part of a body, disabled", true,
         [](SceneObject&, SceneObject& p, bool on) { p.GetBehaviour<BoxCollider>()->SetEnabled(on); }},
        {"part of a body, deactivated", true, [](SceneObject&, SceneObject& p, bool on) { p.SetActive(on); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        PhysicsScene physics(engine);
        Scene& scene = engine.GetScene();
        SceneObject& holder = scene.CreateObject("Holder");
        // Stays null where the holder has no body, so the same pointer later serves as the
        // expected AttachedRigidbody in either kind of case.
        Rigidbody* body = c.onBody ? &holder.AddBehaviour<Rigidbody>() : nullptr;
        // Without this, gravity would pull the holder down during the frames that are run.
        if (body) body->SetKinematic(true);
        SceneObject& part = scene.CreateObject("Part", &holder);
        BoxCollider& box = part.AddBehaviour<BoxCollider>();
        const ColliderId id = box.Id();
        // Casts straight down from y = 10 and accepts only a hit on this collider. It compares
        // with the saved id, since box.Id() is kNoId while the collider is off and could not
        // identify it.
        const auto hitAt = [&](float x) {
            RaycastHit hit;
            return physics.World().Raycast(Vector3(x, 10, 0), Vector3(0, -1, 0), hit) && hit.collider == id;
        };
        engine.RunFrame(1.0 / 50.0);
        ASSERT_TRUE(hitAt(0));

        c.set(holder, part, false);
        // No frame runs between the switch and these checks, so the collider has to leave the
        // queries at once and not at the next step.
        EXPECT_FALSE(box.InWorld());
        EXPECT_EQ(box.Id(), kNoId);
        EXPECT_TRUE(physics.World().ColliderExists(id)) << "kept";
        EXPECT_FALSE(physics.World().IsEnabled(id));
        EXPECT_FALSE(hitAt(0));
        // The move happens while the collider is off, so its kept record still has the old pose.
        // Coming back must take x = 5 from the object and leave nothing behind at x = 0.
        holder.GetTransform().SetPosition(Vector3(5, 0, 0));
        engine.RunFrame(1.0 / 50.0);
        EXPECT_FALSE(hitAt(5));

        c.set(holder, part, true);
        engine.RunFrame(1.0 / 50.0);
        // The same id shows that the kept record was used again and no new collider was created.
        EXPECT_EQ(box.Id(), id);
        EXPECT_TRUE(hitAt(5));
        EXPECT_FALSE(hitAt(0));
        EXPECT_EQ(box.AttachedRigidbody(), body);

        // Switched off first, so the destroy has to clear a record of a collider that is no longer
        // in the world.
        c.set(holder, part, false);
        scene.Destroy(part);
        engine.RunFrame(1.0 / 50.0);
        EXPECT_FALSE(physics.World().ColliderExists(id)) << "gone with its object";
    }
}

// The body is on the parent and the shape on its child, so the collider has to find its body up
// the hierarchy and follow it with the child's offset.
TEST_F(SceneFixture, ChildColliderMovesWithItsBodyAndDetachesWhenTheBodyGoes) {
    Floor();
    SceneObject& crate = scene.CreateObject("Crate");
    crate.GetTransform().SetPosition(Vector3(0, 2, 0));
    Rigidbody& body = crate.AddBehaviour<Rigidbody>();
    SceneObject& part = scene.CreateObject("Part", &crate);
    part.GetTransform().SetLocalPosition(Vector3(0, -0.5f, 0));
    BoxCollider& box = part.AddBehaviour<BoxCollider>();
    // The attachment exists as soon as the collider is added, before any step has run.
    EXPECT_EQ(box.AttachedRigidbody(), &body);
    engine.RunHeadless(120);
    // The part's underside is 0.5 below its centre and its centre 0.5 below the crate's, so the
    // crate rests at y = 1.0 and the part at 0.5.
    EXPECT_NEAR(crate.GetTransform().Position().y, 1.0f, 0.05f); // the part rests on the floor
    EXPECT_NEAR(box.GetBounds().center.y, 0.5f, 0.05f);
    // Destroys the Rigidbody alone. The crate and its part live on, and the collider must stay in
    // the world without a body.
    scene.Destroy(body);
    engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(box.AttachedRigidbody(), nullptr);
    EXPECT_TRUE(box.InWorld());
}

TEST_F(SceneFixture, StepLengthFollowsTimeAndInactiveObjectsLeaveTheWorld) {
    engine.GetTime().SetFixedDeltaTime(0.01f);
    SceneObject& ball = Ball(Vector3(0, 10, 0));
    // One frame of 0.02 s holds two steps of 0.01 s, which shows that the world took its step
    // length from the engine's time.
    engine.RunFrame(1.0 / 50.0);
    EXPECT_FLOAT_EQ(physics.World().FixedDeltaTime(), 0.01f);
    EXPECT_EQ(physics.World().StepCount(), 2u);
    RaycastHit hit;
    EXPECT_TRUE(physics.World().Raycast(Vector3(0, 20, 0), Vector3(0, -1, 0), hit));
    ball.SetActive(false);
    // The raycasts follow the switches directly, with no frame between, so leaving and re-entering
    // the world must not wait for a step.
    EXPECT_FALSE(physics.World().Raycast(Vector3(0, 20, 0), Vector3(0, -1, 0), hit));
    ball.SetActive(true);
    EXPECT_TRUE(physics.World().Raycast(Vector3(0, 20, 0), Vector3(0, -1, 0), hit));
    // After coming back, the id in the hit still leads to the same behaviour.
    EXPECT_EQ(physics.GetCollider(hit.collider), ball.GetBehaviour<SphereCollider>());
}

TEST_F(SceneFixture, ScriptMovesTeleportDynamicBodies) {
    Floor();
    SceneObject& ball = Ball(Vector3(0, 0.5f, 0));
    engine.RunHeadless(30);
    // The target is still over the floor, which reaches 10 from its centre, and at resting height,
    // so nothing but the move itself should change x and z.
    ball.GetTransform().SetPosition(Vector3(5, 0.5f, 5));
    engine.RunHeadless(5);
    // The transform shows that the simulation did not write its old pose over the script's move;
    // the body's position shows that the move reached the simulation.
    EXPECT_NEAR(ball.GetTransform().Position().x, 5.0f, 1e-3f);
    EXPECT_NEAR(ball.GetBehaviour<Rigidbody>()->Position().z, 5.0f, 1e-3f);
}

// Between fixed steps (0.02 s; frames of 1/60 s) a falling body's object is
// shown at the last step's pose, between the last two steps' poses, or ahead
// of the last step by its velocity; the body itself moves by whole steps,
// and all three come to rest at the same place. A script's move is a
// teleport, not blended from before.
TEST_F(SceneFixture, InterpolationShowsFallingObjectsBetweenOrAheadOfTheSteps) {
    // One mode and its expected look. Only whether behind and ahead are above zero is compared, so
    // 1 means "in some frames" and not an exact count.
    struct Case {
        RigidbodyInterpolation mode;
        int behind, ahead; // frames shown above / below the body (falling: behind is above)
    };
    for (const Case& c : {Case{RigidbodyInterpolation::None, 0, 0}, Case{RigidbodyInterpolation::Interpolate, 1, 0},
                          Case{RigidbodyInterpolation::Extrapolate, 0, 1}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Engine engine;
        PhysicsScene physics{engine};
        Scene& scene = engine.GetScene();
        SceneObject& floor = scene.CreateObject("Floor");
        floor.GetTransform().SetPosition(Vector3(0, -0.5f, 0));
        floor.AddBehaviour<BoxCollider>().SetSize(Vector3(20, 1, 20));
        SceneObject& ball = scene.CreateObject("Ball");
        ball.GetTransform().SetPosition(Vector3(0, 6, 0));
        Rigidbody& body = ball.AddBehaviour<Rigidbody>();
        ball.AddBehaviour<SphereCollider>();
        body.SetInterpolation(c.mode);
        int behind = 0, ahead = 0, between = 0;
        float lastStepY = 6.0f;
        for (int frame = 0; frame < 40; ++frame) {
            // A frame of 1/60 s is shorter than a 0.02 s step, so it runs one step at most. When
            // the step count has changed, this earlier height is therefore the pose one step
            // before the body's present one.
            const float before = body.Position().y;
            const uint64_t steps = physics.World().StepCount();
            engine.RunFrame(1.0 / 60.0);
            if (physics.World().StepCount() != steps) lastStepY = before;
            const float shown = ball.GetTransform().Position().y, actual = body.Position().y;
            // The comparisons add 0 or 1. The 1e-4 margin keeps rounding from counting as a
            // difference.
            behind += shown > actual + 1e-4f;
            ahead += shown < actual - 1e-4f;
            // The ball is falling, so the previous step's height is the upper limit and the body's
            // present height the lower one.
            between += shown <= lastStepY + 1e-4f && shown >= actual - 1e-4f;
        }
        EXPECT_EQ(behind > 0, c.behind > 0);
        EXPECT_EQ(ahead > 0, c.ahead > 0);
        if (c.mode == RigidbodyInterpolation::Interpolate) {
            // Interpolated heights must lie within the last two steps in all 40 frames, including
            // frames in which no step ran.
            EXPECT_EQ(between, 40);
        }
        engine.RunHeadless(300);
        EXPECT_NEAR(ball.GetTransform().Position().y, 0.5f, 0.03f);
        EXPECT_NEAR(body.Position().y, ball.GetTransform().Position().y, 1e-3f);

        ball.GetTransform().SetPosition(Vector3(4, 0.5f, 0));
        // Two frames make 0.033 s, longer than one step, so at least one step has run since the
        // move. If the old pose were blended in, x would show between 0 and 4.
        engine.RunFrame(1.0 / 60.0);
        engine.RunFrame(1.0 / 60.0);
        EXPECT_NEAR(body.Position().x, 4.0f, 1e-3f);
        EXPECT_NEAR(ball.GetTransform().Position().x, 4.0f, 1e-3f) << "a teleport is not blended";
        engine.Shutdown();
    }
}

#include "host/content/Resources.h"
#include "host/physics/RegisterPhysics.h"
#include "tests/support/TempContent.h"

namespace {

using ContentTest::TempContent;

} // namespace

TEST(PhysicsContent, SceneFileBodiesUseNamedLayersAndSettle) {
    TempContent content;
    // Gives layer 8 a name and makes that layer ignore itself, so two objects on it pass through
    // each other but still meet the floor.
    content.Write("Configs/PhysicsLayers.json",
                  R"({"layers": {"8": "Destructibles"}, "ignore": [["Destructibles", "Destructibles"]]})");
    content.Write("Scenes/Yard.json", R"({"objects": [
        {"name": "Floor", "position": [0, -0.5, 0], "behaviours": [{"type": "BoxCollider", "fields": {"size": [20, 1, 20]}}]},
        {"name": "Crate", "layer": "Destructibles", "position": [0, 2, 0], "behaviours": [
            {"type": "Rigidbody", "fields": {"mass": 5}},
            {"type": "BoxCollider", "fields": {"size": [1, 1, 1], "material": {"friction": 0.9}}}]},
        {"name": "Ghost", "layer": "Destructibles", "position": [0, 4, 0], "behaviours": [
            {"type": "Rigidbody"}, {"type": "SphereCollider", "fields": {"radius": 0.3}}]}
    ]})");
    Engine engine;
    // Held by pointer so that the test can end the physics while the engine is still running.
    auto physics = std::make_unique<PhysicsScene>(engine);
    BehaviourRegistry registry;
    // The scene file refers to behaviour types and a layer by name, so the registry and the
    // physics content are set up before LoadScene has to resolve them.
    RegisterPhysics(registry);
    Resources resources(engine.GetScene(), ContentRoot(content.Root()), registry);
    InstallPhysicsContent(*physics, resources);
    auto loaded = resources.LoadScene("Scenes/Yard");
    ASSERT_TRUE(loaded.ok) << loaded.error;
    engine.RunHeadless(400);
    SceneObject* crate = engine.GetScene().FindObject("Crate");
    SceneObject* ghost = engine.GetScene().FindObject("Ghost");
    ASSERT_TRUE(crate && ghost);
    EXPECT_EQ(crate->Layer(), 8);
    EXPECT_NEAR(crate->GetTransform().Position().y, 0.5f, 0.03f);
    EXPECT_FLOAT_EQ(crate->GetBehaviour<BoxCollider>()->Material().friction, 0.9f);
    // The ghost starts straight above the crate. Had they collided, it would have stopped on the
    // crate's top at about y = 1.3; 0.3 is its own radius above the floor.
    EXPECT_NEAR(ghost->GetTransform().Position().y, 0.3f, 0.03f); // passed through the crate, same layer
    std::vector<std::string> summary = engine.Summary();
    // 400 frames are 6.67 s, which holds 333 whole steps of 0.02 s. The line is searched for
    // because the engine's summary may hold others.
    EXPECT_NE(
        std::find(summary.begin(), summary.end(), "Physics: 2 simulated bodies, 2 at rest, 0 kinematic, 333 steps"),
        summary.end())
        << summary.back();
    // The physics may go before the engine: behaviours then leave it alone.
    physics.reset();
    // Runs a frame with the bodies and colliders still in the scene but their physics gone.
    engine.RunFrame(1.0 / 60.0);
    engine.Shutdown();
}

// At coordinates between 4096 and 8192 neighbouring floats are about 0.0005 apart, so small pose
// errors grow. A contact that flickered from them would show as a second enter or as an exit.
TEST_F(SceneFixture, RestingFarFromTheOriginKeepsItsContact) {
    SceneObject& floor = scene.CreateObject("Floor");
    floor.GetTransform().SetPosition(Vector3(5000, -0.5f, -7000));
    floor.AddBehaviour<BoxCollider>().SetSize(Vector3(20, 1, 20));
    SceneObject& crate = scene.CreateObject("Crate");
    crate.GetTransform().SetPosition(Vector3(5000, 1.5f, -7000));
    crate.GetTransform().SetEulerAngles(Vector3(0, 37, 0));
    crate.GetTransform().SetLocalScale(Vector3(1.5f));
    crate.AddBehaviour<Rigidbody>();
    SceneObject& part = scene.CreateObject("Part", &crate);
    // The crate's scale of 1.5 applies to the offset and the box alike: the part's centre is 0.45
    // below the crate's and its underside 0.75 lower, so it starts 0.3 above the floor.
    part.GetTransform().SetLocalPosition(Vector3(0.1f, -0.3f, 0.2f));
    part.GetTransform().SetLocalEulerAngles(Vector3(0, 11, 0));
    part.AddBehaviour<BoxCollider>();
    // The recorder sits on the part, which has the collider, and not on the crate that has the
    // body.
    Recorder& onPart = part.AddBehaviour<Recorder>();
    engine.RunHeadless(300);
    EXPECT_EQ(onPart.collisionEnter, 1);
    EXPECT_EQ(onPart.collisionExit, 0);
    EXPECT_NEAR(part.GetBehaviour<BoxCollider>()->GetBounds().Min().y, 0.0f, 0.05f);
}

namespace {

// Hears the particles' collisions, as an effect's behaviour does.
struct ParticleListener : Behaviour {
    std::vector<ObjectHandle> others;
    std::vector<ParticleCollisionEvent> events;
    // Fetches the details during the callback, using the handle it was given. The ParticleSystem
    // is used without a null check, so a listener must share its object with one.
    void OnParticleCollision(ObjectHandle other) override {
        others.push_back(other);
        Object().GetBehaviour<ParticleSystem>()->GetCollisionEvents(other, events);
    }
};

} // namespace

// Sparks shot along +z through a trigger and past a box on a masked-out
// layer at a wall: the effect's behaviours hear of the wall once per step,
// with each spark's point and normal on the wall's near face; the particles
// end there.
TEST_F(SceneFixture, ParticlesCollideWithSolidCollidersOfTheirMaskAndTellTheirBehaviours) {
    RenderStage stage; // simulates the particles, as in the game
    stage.SetDrawing(false);
    stage.Install(engine);
    // The boxes are 0.2 thick, so a box's near face is 0.1 in front of its z. The return type is
    // spelled out because a plain auto return would drop the reference and try to copy the object.
    auto box = [&](const char* name, float z, int layer, bool trigger) -> SceneObject& {
        SceneObject& object = scene.CreateObject(name);
        object.GetTransform().SetPosition(Vector3(0, 0, z));
        object.SetLayer(layer);
        auto& collider = object.AddBehaviour<BoxCollider>();
        collider.SetSize(Vector3(4, 4, 0.2f));
        collider.SetTrigger(trigger);
        return object;
    };
    box("Zone", 1, 0, true);
    box("Glass", 2, 5, false);
    SceneObject& wall = box("Wall", 3, 0, false);

    SceneObject& sparks = scene.CreateObject("Sparks");
    auto& particles = sparks.AddBehaviour<ParticleSystem>();
    ParticleEmitter& emitter = particles.emitter;
    // One burst of 4 at time zero and no steady emission, with no cone angle or radius to spread
    // them, so exactly four sparks fly the same straight line.
    emitter.looping = false;
    emitter.rateOverTime = 0;
    emitter.bursts = {{0.0f, 4}};
    emitter.shapeAngle = 0;
    emitter.shapeRadius = 0;
    // At 30 per second a spark covers 0.5 in a frame, more than a box's thickness, so a hit has to
    // be found along its path and not just at its end point.
    emitter.startSpeed = 30;
    emitter.startLifetime = 2;
    emitter.collision = true;
    // Every layer bit except 5, the layer of the glass.
    emitter.collisionMask = ~(1u << 5);
    auto& listener = sparks.AddBehaviour<ParticleListener>();
    // Restarts the effect now that its settings are complete and the listener is attached, so the
    // burst at time zero runs under them.
    particles.Stop(true, true);
    particles.Play();
    for (int i = 0; i < 30; ++i) engine.RunFrame(1.0 / 60.0);

    // Four sparks hit in the same step, yet there is one call: it is made per object hit, and the
    // single hits are in the events.
    ASSERT_EQ(listener.others.size(), 1u);
    EXPECT_EQ(listener.others[0], wall.Handle());
    ASSERT_EQ(listener.events.size(), 4u);
    for (const ParticleCollisionEvent& event : listener.events) {
        EXPECT_EQ(event.colliderObject, wall.Handle());
        EXPECT_NEAR(event.intersection.z, 2.9f, 1e-3f);
        EXPECT_NEAR(event.normal.z, -1.0f, 1e-3f);
    }
    // 30 frames are 0.5 s, well short of the 2 s lifetime, so the sparks are gone because they hit
    // the wall and not because of age.
    EXPECT_EQ(emitter.ParticleCount(), 0);
}
