/*
 * Runs small scene behaviours on a bare engine, stepping frames of 0.02 s by hand and reading the
 * result from transforms, bodies and lines. Each test builds its own objects in the fixture's
 * scene, sets the behaviour's fields, runs frames and checks the outcome. Most effects need at
 * least one frame, while flattening happens on activation and a new radius redraws at once. The
 * service locator is shared state outside the engine, so the fixture empties it after each test.
 */
#include "core/behaviours/CustomGravity.h"
#include "core/behaviours/FaceCamera.h"
#include "core/behaviours/FlattenHierarchy.h"
#include "core/behaviours/FreezeRotation.h"
#include "core/behaviours/NoRotation.h"
#include "core/behaviours/RadiusRenderer.h"
#include "core/camera/CameraRig.h"
#include "core/runner/ServiceLocator.h"
#include "host/physics/BoxCollider.h"
#include "host/physics/PhysicsScene.h"
#include "host/render/LineRenderer.h"
#include "host/scene/Engine.h"

#include <gtest/gtest.h>

using namespace Kestrine;
using Host::Vector3;

namespace {

// The engine comes first because physics and the scene reference are both taken from it during
// construction.
struct SceneFixture : ::testing::Test {
    Host::Engine engine;
    Host::PhysicsScene physics{engine};
    Host::Scene& scene = engine.GetScene();
    // The camera test registers a pointer to a rig that dies with the engine. Left in the locator,
    // it would dangle in the next test.
    void TearDown() override { ServiceLocator::Clear(); }
};

} // namespace

// The circle has 128 segments and 129 points, the last one repeating the first to close the ring.
// Index 32 is therefore a quarter turn and index 64 a half turn.
TEST_F(SceneFixture, RadiusCircleClosesOnItsFirstPoint) {
    Host::SceneObject& ring = scene.CreateObject("Ring");
    Host::LineRenderer& line = ring.AddBehaviour<Host::LineRenderer>();
    RadiusRenderer& radius = ring.AddBehaviour<RadiusRenderer>();
    radius.color = Host::Color(1, 0, 0, 1);
    engine.RunFrame(0.02); // drawn on its first frame
    ASSERT_EQ(line.PositionCount(), 129);
    EXPECT_FALSE(line.useWorldSpace);
    EXPECT_EQ(line.GetPosition(0), Vector3(1, 0, 0));
    // The closing point is compared with a tolerance, since a full turn computed in floats need
    // not land exactly on the start.
    EXPECT_NEAR(glm::length(line.GetPosition(128) - line.GetPosition(0)), 0.0f, 1e-4f);
    EXPECT_NEAR(line.GetPosition(32).z, 1.0f, 1e-4f); // a quarter turn
    EXPECT_EQ(line.startColor, Host::Color(1, 0, 0, 1));
    // No frame runs after this call, so the points must be rebuilt inside it. At half a turn x
    // goes from -1 to -3.
    radius.SetRadius(3);
    EXPECT_NEAR(line.GetPosition(64).x, -3.0f, 1e-4f);
}

// Follows floatDelay, the time the body has been still. Below one second gravity pushes, from one
// second on it rests, and sleep or movement sets the time back to zero.
TEST_F(SceneFixture, CustomGravityRestsAfterASecondStillAndResumesWhenMoved) {
    Host::SceneObject& crate = scene.CreateObject("Crate");
    Host::Rigidbody& body = crate.AddBehaviour<Host::Rigidbody>();
    crate.AddBehaviour<Host::BoxCollider>();
    CustomGravity& gravity = crate.AddBehaviour<CustomGravity>();
    gravity.rigidBody = crate.GetHandle<Host::Rigidbody>();
    gravity.gravityForce = Vector3(0.0f); // stands still: only the timer runs
    // Called by hand once the body handle is set, so that it can turn off the body's ordinary
    // gravity.
    gravity.Awake();
    EXPECT_FALSE(body.UseGravity());
    // 49 frames of 0.02 s make 0.98 s, just short of the one-second limit.
    for (int i = 0; i < 49; ++i) engine.RunFrame(0.02);
    EXPECT_LT(gravity.floatDelay, 1.0f);
    gravity.gravityForce = Vector3(1, 0, 0);
    body.Sleep(); // a sleeping body resets the delay and gets no push
    engine.RunFrame(0.02);
    EXPECT_FLOAT_EQ(gravity.floatDelay, 0.0f);
    EXPECT_EQ(body.Velocity(), Vector3(0.0f));
    body.WakeUp();
    // About 50 frames reach one second. The bound of 60 leaves room for rounding and keeps a timer
    // that never advances from looping forever.
    for (int i = 0; i < 60 && gravity.floatDelay < 1.0f; ++i) {
        // The force is still 1 along x from the sleep check, and it would move the body and
        // restart the timer.
        gravity.gravityForce = Vector3(0.0f);
        engine.RunFrame(0.02);
    }
    ASSERT_GE(gravity.floatDelay, 1.0f);
    gravity.gravityForce = Vector3(1, 0, 0);
    engine.RunFrame(0.02); // still for a second: no push
    // The second frame gives a push from the first one time to show in the velocity.
    engine.RunFrame(0.02);
    EXPECT_EQ(body.Velocity(), Vector3(0.0f));
    // The body is set moving along z while the force points along x, so any speed in x must come
    // from the push.
    body.SetVelocity(Vector3(0, 0, 1)); // moving again: pushed, delay reset
    engine.RunFrame(0.02);
    engine.RunFrame(0.02);
    EXPECT_FLOAT_EQ(gravity.floatDelay, 0.0f);
    EXPECT_GT(body.Velocity().x, 0.0f);
}

// Without a registered rig the sign keeps its default forward of +z. Once there is one, it takes
// the camera's direction.
TEST_F(SceneFixture, FaceCameraTurnsOnceTheRigExists) {
    Host::SceneObject& sign = scene.CreateObject("Sign");
    sign.AddBehaviour<FaceCamera>();
    engine.RunFrame(0.02);
    EXPECT_NEAR(sign.GetTransform().Forward().z, 1.0f, 1e-5f); // no rig yet

    Host::SceneObject& rigObject = scene.CreateObject("Rig");
    CameraRig& rig = rigObject.AddBehaviour<CameraRig>();
    Host::SceneObject& cameraObject = scene.CreateObject("Camera", &rigObject);
    // The turn makes the camera's forward differ from the sign's default, so the last check cannot
    // pass by chance.
    cameraObject.GetTransform().SetEulerAngles(Vector3(0, 90, 0));
    cameraObject.AddBehaviour<Host::Camera>();
    rig.Camera = cameraObject.GetHandle<Host::Camera>();
    ServiceLocator::Reg(&rig);
    engine.RunFrame(0.02);
    // The dot product of two unit vectors is 1 when they point the same way.
    EXPECT_NEAR(glm::dot(sign.GetTransform().Forward(), cameraObject.GetTransform().Forward()), 1.0f, 1e-5f);
}

// One child holds the identity rotation in world space, the other the rotation it began with,
// while their parent rolls by 45 degrees.
TEST_F(SceneFixture, RotationHoldersKeepTheirRotation) {
    Host::SceneObject& parent = scene.CreateObject("Parent");
    Host::SceneObject& upright = scene.CreateObject("Upright", &parent);
    upright.AddBehaviour<NoRotation>();
    Host::SceneObject& frozen = scene.CreateObject("Frozen", &parent);
    frozen.GetTransform().SetEulerAngles(Vector3(0, 30, 0));
    // Added after the yaw is set, and a frame passes before the parent turns, so 30 degrees is the
    // rotation it has to hold.
    frozen.AddBehaviour<FreezeRotation>();
    engine.RunFrame(0.02);
    parent.GetTransform().SetEulerAngles(Vector3(0, 0, 45));
    engine.RunFrame(0.02);
    // A quaternion and its negative describe the same rotation, hence the absolute value.
    EXPECT_NEAR(std::abs(glm::dot(upright.GetTransform().Rotation(), Host::IdentityQuaternion())), 1.0f, 1e-5f);
    EXPECT_NEAR(frozen.GetTransform().EulerAngles().y, 30.0f, 1e-3f);
    EXPECT_NEAR(frozen.GetTransform().EulerAngles().z, 0.0f, 1e-3f);
}

// Leaves lose their parent but keep their world position: the lamp at local 1 under a block at 10
// ends at 11. Leaves under the tagged node or under the node on the Destructibles layer stay where
// they are.
TEST_F(SceneFixture, FlattenMovesLeavesButKeepsMarkedSubtrees) {
    physics.World().Layers().SetName(8, "Destructibles");
    // Created inactive, so that flattening runs at SetActive, when the whole tree, its tag and its
    // layer are in place.
    Host::SceneObject& level = scene.CreateObject("Level", nullptr, false);
    Host::SceneObject& block = scene.CreateObject("Block", &level);
    block.GetTransform().SetPosition(Vector3(10, 0, 0));
    Host::SceneObject& lamp = scene.CreateObject("Lamp", &block);
    lamp.GetTransform().SetLocalPosition(Vector3(1, 0, 0));
    Host::SceneObject& kept = scene.CreateObject("Kept", &level);
    kept.SetTag(FlattenHierarchy::PreserveHierarchy);
    Host::SceneObject& keptLeaf = scene.CreateObject("KeptLeaf", &kept);
    Host::SceneObject& prop = scene.CreateObject("Prop", &level);
    prop.SetLayer(8);
    Host::SceneObject& propLeaf = scene.CreateObject("PropLeaf", &prop);
    level.AddBehaviour<FlattenHierarchy>();
    level.SetActive(true);
    EXPECT_EQ(lamp.Parent(), nullptr);
    EXPECT_EQ(lamp.GetTransform().Position(), Vector3(11, 0, 0));
    EXPECT_EQ(block.Parent(), &level); // inner nodes stay
    EXPECT_EQ(keptLeaf.Parent(), &kept);
    EXPECT_EQ(propLeaf.Parent(), &prop);
}
