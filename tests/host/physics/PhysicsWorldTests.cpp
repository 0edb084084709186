/*
 * Drives PhysicsWorld directly, without engine, scene or frames, so time passes only when a test
 * calls Step. Bodies and colliders are made separately, joined by AttachCollider and addressed by
 * id from then on. The tests set a state, run a known number of steps and compare the result with
 * a value worked out by hand. They cover motion, baked meshes, shape queries and the handling of
 * bad input, where a log capture checks what the world reports.
 */
#include "PhysicsTestUtil.h"

#include "host/log/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace Host;
using namespace Host::Test;

TEST(PhysicsWorld, DroppedBodyComesToRestOnTheFloorAndSleeps) {
    PhysicsWorld w;
    MakeFloor(w);
    // Off centre in x and z, so that a sideways drift during the fall or the landing would show.
    BodyId box = w.CreateBody(At(0.3f, 3.0f, -0.2f), 2.0f);
    ColliderId c = w.CreateCollider(ShapeDesc::Box(Vector3(0.0f), Vector3(1.0f)));
    w.AttachCollider(c, box, {});
    Steps(w, 400); // 8 s
    Pose p = w.GetBodyPose(box);
    EXPECT_NEAR(p.position.y, 0.5f, 0.03f);
    EXPECT_NEAR(p.position.x, 0.3f, 0.01f);
    EXPECT_LT(glm::length(w.GetVelocity(box)), 0.01f);
    EXPECT_TRUE(w.IsSleeping(box));
    w.AddForce(box, Vector3(0, 1, 0), ForceMode::Impulse);
    // No step is run after the impulse: the force itself has to wake the body.
    EXPECT_FALSE(w.IsSleeping(box));
}

TEST(PhysicsWorld, KinematicBodyIgnoresGravityAndForcesAndSwitchesBack) {
    PhysicsWorld w;
    BodyId b = MakeBall(w, Vector3(0, 5, 0));
    w.SetKinematic(b, true);
    // The impulse must be dropped, not stored. On a ball of mass 1 it would mean 100 m/s upwards,
    // and after the switch back the ball would rise instead of falling below y = 5.
    w.AddForce(b, Vector3(0, 100, 0), ForceMode::Impulse);
    Steps(w, 10);
    EXPECT_FLOAT_EQ(w.GetBodyPose(b).position.y, 5.0f);
    w.SetKinematic(b, false);
    EXPECT_FALSE(w.IsKinematic(b));
    Steps(w, 10);
    EXPECT_LT(w.GetBodyPose(b).position.y, 5.0f);
}

TEST(PhysicsWorld, KinematicMovePushesADynamicBody) {
    PhysicsWorld w;
    w.SetGravity(Vector3(0.0f));
    BodyId pusher = MakeBall(w, Vector3(0, 0, 0));
    w.SetKinematic(pusher, true);
    BodyId ball = MakeBall(w, Vector3(1.2f, 0, 0));
    // Both radii are 0.5, so the balls touch at a distance of 1, when the pusher reaches x = 0.2
    // in the fourth step. It ends at x = 1.0, which should leave the ball near 2 or beyond; 1.5
    // allows for some overlap.
    for (int i = 1; i <= 20; ++i) {
        w.MoveBody(pusher, At(0.05f * i, 0, 0));
        w.Step();
    }
    EXPECT_GT(w.GetBodyPose(ball).position.x, 1.5f);
}

TEST(PhysicsWorld, GravityFlagGravityVectorAndFreezes) {
    PhysicsWorld w;
    w.SetGravity(Vector3(0, -20, 0));
    EXPECT_EQ(w.GetGravity(), Vector3(0, -20, 0));
    BodyId floating = MakeBall(w, Vector3(0, 5, 0));
    w.SetUseGravity(floating, false);
    BodyId frozen = MakeBall(w, Vector3(5, 5, 0));
    // The flags combine: height and rotation are locked while x stays free. The ball therefore
    // moves from 5 to 6 in one second at speed 1, and loses the spin it is given.
    w.SetConstraints(frozen, RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
    w.SetVelocity(frozen, Vector3(1, 0, 0));
    w.SetAngularVelocity(frozen, Vector3(0, 3, 0));
    BodyId falling = MakeBall(w, Vector3(10, 5, 0));
    Steps(w, 50); // 1 s
    EXPECT_FLOAT_EQ(w.GetBodyPose(floating).position.y, 5.0f);
    EXPECT_FLOAT_EQ(w.GetBodyPose(frozen).position.y, 5.0f);
    EXPECT_NEAR(w.GetBodyPose(frozen).position.x, 6.0f, 0.01f);
    EXPECT_NEAR(glm::length(w.GetAngularVelocity(frozen)), 0.0f, 1e-5f);
    // 50 steps of 0.02 s at -20 per second squared add up to -20.
    EXPECT_NEAR(w.GetVelocity(falling).y, -20.0f, 0.05f);
}

TEST(PhysicsWorld, DragFollowsTheEngineModelPerStep) {
    PhysicsWorld w;
    w.SetGravity(Vector3(0.0f));
    w.SetFixedDeltaTime(0.05f);
    BodyId b = MakeBall(w, Vector3(0.0f));
    w.SetDrag(b, 2.0f);
    w.SetVelocity(b, Vector3(10, 0, 0));
    Steps(w, 4);
    // Each step divides the speed by 1 + step * drag, here 1.1, so four steps leave 10 / 1.4641,
    // or about 6.83. The result depends on the step length, unlike a pure exponential decay.
    float expected = 10.0f * std::pow(1.0f / (1.0f + 0.05f * 2.0f), 4.0f);
    EXPECT_NEAR(w.GetVelocity(b).x, expected, 1e-3f);
}

TEST(PhysicsWorld, FixedStepChangesAtRunTimeAndRefusesNonsense) {
    PhysicsWorld w;
    LogCapture log;
    w.SetFixedDeltaTime(0.01f);
    w.SetFixedDeltaTime(0.0f);
    w.SetFixedDeltaTime(-1.0f);
    // NaN fails every ordered comparison, so a check written only as "is it zero or less" would
    // let it through.
    w.SetFixedDeltaTime(std::numeric_limits<float>::quiet_NaN());
    // A refused value leaves the last good one in place and costs one warning.
    EXPECT_FLOAT_EQ(w.FixedDeltaTime(), 0.01f);
    EXPECT_EQ(log.Count(LogLevel::Warning), 3);
    BodyId b = MakeBall(w, Vector3(0.0f));
    w.SetUseGravity(b, false);
    w.SetVelocity(b, Vector3(1, 0, 0));
    Steps(w, 10);
    EXPECT_NEAR(w.GetBodyPose(b).position.x, 0.1f, 1e-4f);
    EXPECT_EQ(w.StepCount(), 10u);
}

TEST(PhysicsWorld, BakedMeshCatchesABoxAndEmptyDataIsHarmless) {
    // A 10 x 10 ground quad at y = 0, wound clockwise seen from above.
    Mesh quad;
    quad.vertices = {{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}};
    quad.indices = {0, 1, 2, 0, 2, 3};
    auto mesh = CollisionMesh::Bake(quad, false);
    // The mesh is emptied before the bake is used, so a bake that only pointed at its data would
    // have no ground left to catch the box.
    quad.Clear(); // the bake owns a copy
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->TriangleCount(), 2);
    PhysicsWorld w;
    w.CreateCollider(ShapeDesc::MeshShape(mesh));
    BodyId box = w.CreateBody(At(0, 2, 0));
    w.AttachCollider(w.CreateCollider(ShapeDesc::Box(Vector3(0.0f), Vector3(1.0f))), box, {});
    Steps(w, 200);
    EXPECT_NEAR(w.GetBodyPose(box).position.y, 0.5f, 0.05f);

    LogCapture log;
    // One vertex, but indices up to 2. The bake still returns an object, an empty one, so callers
    // get a mesh they can ask about and not a null pointer.
    auto broken = CollisionMesh::Bake(std::vector<Vector3>{{0, 0, 0}}, std::vector<uint32_t>{0, 1, 2}, false);
    EXPECT_TRUE(broken->Empty());
    EXPECT_TRUE(log.Contains("out of range"));
    ColliderId empty = w.CreateCollider(ShapeDesc::MeshShape(broken));
    // An empty mesh may be in the world while it steps; it has bounds of zero size.
    Steps(w, 2);
    EXPECT_EQ(w.GetBounds(empty).extents, Vector3(0.0f));
    // Three points lie in one plane and enclose no volume, so no convex hull can be made of them.
    EXPECT_TRUE(
        CollisionMesh::Bake(std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, std::vector<uint32_t>{0, 1, 2}, true)
            ->Empty()); // flat hull
}

TEST(PhysicsWorld, ClosestPointAndBoundsPerShape) {
    PhysicsWorld w;
    Quaternion turned = glm::angleAxis(glm::radians(90.0f), Vector3(0, 1, 0));
    ColliderId box = w.CreateCollider(ShapeDesc::Box(Vector3(0.0f), Vector3(2, 2, 4)), Pose{Vector3(10, 0, 0), turned});
    ColliderId sphere = w.CreateCollider(ShapeDesc::Sphere(Vector3(0, 1, 0), 1.0f), At(0, 0, 10));
    ColliderId capsule = w.CreateCollider(ShapeDesc::Capsule(Vector3(0.0f), 0.5f, 3.0f, 1), At(-10, 0, 0));
    std::vector<Vector3> cube;
    // The low three bits of i pick the signs of x, y and z: i = 5 is binary 101 and gives (1, -1,
    // 1).
    for (int i = 0; i < 8; ++i) cube.emplace_back(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
    std::vector<uint32_t> tris = {0, 1, 2, 1, 3, 2, 4, 6, 5, 5, 6, 7, 0, 4, 1, 1, 4, 5,
                                  2, 3, 6, 3, 7, 6, 0, 2, 4, 2, 6, 4, 1, 5, 3, 3, 5, 7};
    ColliderId hull = w.CreateCollider(ShapeDesc::MeshShape(CollisionMesh::Bake(cube, tris, true)), At(0, 0, -10));

    struct Case {
        ColliderId id;
        Vector3 query;
        Vector3 expected;
        float tolerance;
    };
    // For the first capsule case, height 3 and radius 0.5 put the upper cap's centre 1 above the
    // middle. The query lies (0, 4, 2) from that centre, at distance sqrt(20), so the nearest
    // point is 0.5 along that direction: y = 1.447, z = 0.224. A query inside a shape is its own
    // closest point.
    const Case cases[] = {
        {box, Vector3(10, 0, 10), Vector3(10, 0, 1), 1e-4f},            // the turned box is 4 wide along x, 2 along z
        {box, Vector3(10.5f, 0.2f, 0), Vector3(10.5f, 0.2f, 0), 1e-5f}, // inside
        {sphere, Vector3(0, 1, 13), Vector3(0, 1, 11), 1e-4f},
        {capsule, Vector3(-10, 5, 2), Vector3(-10, 1.0f + 0.5f * 4 / std::sqrt(20.0f), 0.5f * 2 / std::sqrt(20.0f)),
         1e-3f},
        {capsule, Vector3(-8, 0.3f, 0), Vector3(-9.5f, 0.3f, 0), 1e-4f},
        {hull, Vector3(0, 0, -5), Vector3(0, 0, -9), 0.02f},
    };
    for (const Case& c : cases) {
        Vector3 got = w.ClosestPoint(c.id, c.query);
        EXPECT_NEAR(glm::length(got - c.expected), 0.0f, c.tolerance) << "collider " << c.id;
    }
    // The quarter turn about y swaps the box's x and z sizes, so its half sizes are 2 along x and
    // 1 along z.
    Bounds b = w.GetBounds(box);
    EXPECT_NEAR(b.extents.x, 2.0f, 0.05f);
    EXPECT_NEAR(b.extents.z, 1.0f, 0.05f);
    // Measured against the sphere's bounding box. The query is level with the sphere's centre,
    // where box and sphere touch, so both would give x = 1.
    EXPECT_NEAR(glm::length(w.ClosestPointOnBounds(sphere, Vector3(5, 1, 10)) - Vector3(1, 1, 10)), 0.0f, 0.05f);
}

TEST(PhysicsWorld, ScaledCollidersAndDestroyedIdsAreReported) {
    PhysicsWorld w;
    ColliderId c = w.CreateCollider(ShapeDesc::Box(Vector3(0, 1, 0), Vector3(1.0f)), At(0, 0, 0));
    // Scale also moves the shape's own centre, from y = 1 to 3. The sign is ignored for size: half
    // of 1 times 4 gives 2 along z.
    w.SetColliderScale(c, Vector3(2, 3, -4));
    Bounds b = w.GetBounds(c);
    EXPECT_NEAR(b.center.y, 3.0f, 1e-4f);
    EXPECT_NEAR(b.extents.x, 1.0f, 0.05f);
    EXPECT_NEAR(b.extents.z, 2.0f, 0.05f);
    BodyId body = w.CreateBody(At(0, 0, 0));
    w.AttachCollider(c, body, {});
    // Destroying a body only releases its colliders; they stay in the world and have to be
    // destroyed on their own.
    w.DestroyBody(body);
    EXPECT_TRUE(w.ColliderExists(c));
    EXPECT_EQ(w.GetAttachedBody(c), kNoId);
    w.DestroyCollider(c);
    EXPECT_FALSE(w.ColliderExists(c));
    EXPECT_FALSE(w.BodyExists(body));

    // A dead id is the caller's mistake: thrown in debug builds, logged once
    // per id in release ones; the world goes on either way.
    LogCapture log;
#ifndef NDEBUG
    EXPECT_THROW(w.SetLayer(c, 3), std::invalid_argument);
    EXPECT_THROW(w.AddForce(body, Vector3(1.0f)), std::invalid_argument);
    EXPECT_THROW(w.GetBodyPose(body), std::invalid_argument);
#else
    w.SetLayer(c, 3);
    w.SetLayer(c, 4);
    w.AddForce(body, Vector3(1.0f));
    EXPECT_EQ(w.GetBodyPose(body).position, Vector3(0.0f));
    // Four bad calls but two dead ids, so two messages. A message names the call that first used
    // the id, so AddForce has to come before GetBodyPose for the check below to find it.
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
#endif
    // Checked in both kinds of build, so a debug build must log the mistake as well as throw.
    EXPECT_TRUE(log.Contains("SetLayer was given the unknown collider id"));
    EXPECT_TRUE(log.Contains("AddForce was given the unknown body id"));
    Steps(w, 2);
}
