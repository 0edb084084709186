/*
 * Checks how a camera projects points, how the brain picks and blends virtual cameras, and how an
 * orbital body places its camera behind a target. Each test builds its own engine and scene.
 * Instead of a frame loop, the tests call ManualUpdate or UpdateBody themselves with chosen time
 * steps, so the expected positions can be worked out by hand.
 */
#include "host/camera/Camera.h"
#include "host/camera/CameraBrain.h"
#include "host/camera/OrbitalFollow.h"
#include "host/camera/VirtualCamera.h"
#include "host/scene/Engine.h"
#include "host/ui/Screen.h"

#include <gtest/gtest.h>

namespace {

using namespace Host;

TEST(CameraTest, ProjectionAndRaysAgree) {
    Screen::SetSize(1000, 500);
    Engine engine;
    SceneObject& object = engine.GetScene().CreateObject("Main");
    object.SetTag(Camera::MainCameraTag);
    Camera& camera = object.AddBehaviour<Camera>();
    object.GetTransform().SetPosition({0, 1, -10});
    EXPECT_EQ(Camera::Main(engine.GetScene()), &camera);

    // The camera stands at (0, 1, -10) and looks along +z, so this point lies on its axis: the
    // middle of the viewport, 10 units deep.
    Vector3 centre = camera.WorldToViewportPoint({0, 1, 0});
    EXPECT_NEAR(centre.x, 0.5f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.5f, 1e-5f);
    EXPECT_NEAR(centre.z, 10.0f, 1e-4f);
    Vector3 right = camera.WorldToViewportPoint({1, 2, 0}); // +x right, +y up on screen
    EXPECT_GT(right.x, 0.5f);
    EXPECT_GT(right.y, 0.5f);
    EXPECT_LT(camera.WorldToViewportPoint({0, 0, -20}).z, 0.0f); // behind

    // A round trip: the point is projected to pixels and a ray is cast back through them. Depth is
    // dropped on the way, so only directions are compared, and a dot product of 1 means they
    // agree.
    Vector3 screen = camera.WorldToScreenPoint({3, -1, 5});
    Ray ray = camera.ScreenPointToRay({screen.x, screen.y});
    Vector3 toPoint = glm::normalize(Vector3(3, -1, 5) - ray.origin);
    EXPECT_NEAR(glm::dot(toPoint, ray.direction), 1.0f, 1e-4f);
    // The size is static and would otherwise carry over into later tests.
    Screen::Reset();
}

TEST(CameraBrainTest, PriorityBlendAndActivation) {
    Engine engine;
    Scene& scene = engine.GetScene();
    SceneObject& main = scene.CreateObject("Main");
    Camera& camera = main.AddBehaviour<Camera>();
    CameraBrain& brain = main.AddBehaviour<CameraBrain>();
    brain.defaultBlendStyle = BlendStyle::Linear;
    brain.defaultBlendTime = 1.0f;
    std::vector<std::pair<std::string, std::string>> activations;
    brain.AddCameraActivatedListener([&](VirtualCamera* now, VirtualCamera* before) {
        activations.emplace_back(now ? now->Object().Name() : "", before ? before->Object().Name() : "");
    });

    SceneObject& a = scene.CreateObject("A");
    VirtualCamera& first = a.AddBehaviour<VirtualCamera>();
    first.fieldOfView = 40.0f;
    SceneObject& b = scene.CreateObject("B");
    b.GetTransform().SetPosition({10, 0, 0});
    VirtualCamera& second = b.AddBehaviour<VirtualCamera>();
    // Below the default priority that the first camera keeps, so the first one wins until this is
    // raised to 20.
    second.Priority = 5;
    second.fieldOfView = 80.0f;

    brain.ManualUpdate(0.1f); // the first live camera is a cut
    EXPECT_EQ(brain.ActiveVirtualCamera(), &first);
    EXPECT_FLOAT_EQ(camera.fieldOfView, 40.0f);
    EXPECT_FALSE(brain.IsBlending());

    second.Priority = 20;
    // Half of the one second linear blend: x is halfway from 0 to 10 and the field of view halfway
    // from 40 to 80.
    brain.ManualUpdate(0.5f);
    EXPECT_EQ(brain.ActiveVirtualCamera(), &second);
    EXPECT_TRUE(brain.IsBlending());
    EXPECT_NEAR(main.GetTransform().Position().x, 5.0f, 1e-4f);
    EXPECT_NEAR(camera.fieldOfView, 60.0f, 1e-4f);
    brain.ManualUpdate(0.5f);
    EXPECT_NEAR(main.GetTransform().Position().x, 10.0f, 1e-4f);
    EXPECT_FALSE(brain.IsBlending());

    // Equal priorities: the one enabled last wins.
    first.Priority = 20;
    // Switching off and on makes this camera the latest enabled one; without it the tie would go
    // to the second.
    first.SetEnabled(false);
    first.SetEnabled(true);
    brain.ManualUpdate(0.1f);
    EXPECT_EQ(brain.ActiveVirtualCamera(), &first);
    EXPECT_EQ(activations, (std::vector<std::pair<std::string, std::string>>{{"A", ""}, {"B", "A"}, {"A", "B"}}));

    // The updates below also outlast the blend back to the first camera. Both cameras sit at y 0,
    // so any height left over would come from the impulse.
    brain.AddImpulse({0, 1, 0}, 0.5f);
    brain.ManualUpdate(0.1f);
    brain.ManualUpdate(1.0f); // the shake is over
    brain.ManualUpdate(1.0f);
    EXPECT_NEAR(main.GetTransform().Position().y, 0.0f, 1e-4f);
}

TEST(OrbitalFollowTest, FollowsBehindTheTargetWithDamping) {
    Engine engine;
    Scene& scene = engine.GetScene();
    SceneObject& target = scene.CreateObject("Target");
    target.GetTransform().SetEulerAngles({0, 90, 0}); // facing +x
    SceneObject& object = scene.CreateObject("Cam");
    VirtualCamera& camera = object.AddBehaviour<VirtualCamera>();
    OrbitalFollow& body = object.AddBehaviour<OrbitalFollow>();
    body.followOffset = {0, 2, -5};
    camera.Follow = target.Handle();

    camera.PreviousStateIsValid = false; // snaps
    body.UpdateBody(camera, 0.1f);
    // The offset turns with the target: facing +x, five units behind is x -5 and z 0, and the
    // height of 2 is unchanged.
    Vector3 snapped = object.GetTransform().Position();
    EXPECT_NEAR(snapped.x, -5.0f, 1e-4f);
    EXPECT_NEAR(snapped.y, 2.0f, 1e-4f);
    EXPECT_NEAR(snapped.z, 0.0f, 1e-4f);

    camera.PreviousStateIsValid = true;
    // The new goal is x 10 - 5 = 5. One damped step must land between the old place and that goal,
    // and ten more seconds of steps must close the gap.
    target.GetTransform().SetPosition({10, 0, 0});
    body.UpdateBody(camera, 0.1f);
    float x = object.GetTransform().Position().x;
    EXPECT_GT(x, -5.0f);
    EXPECT_LT(x, 5.0f); // part of the way, not all
    for (int i = 0; i < 100; ++i) body.UpdateBody(camera, 0.1f);
    EXPECT_NEAR(object.GetTransform().Position().x, 5.0f, 1e-3f);

    body.recenteringEnabled = true;
    body.recenterWaitTime = 0.0f;
    body.AddInput(90.0f);
    for (int i = 0; i < 100; ++i) body.UpdateBody(camera, 0.1f);
    EXPECT_NEAR(body.XAxisValue, 0.0f, 1e-2f);
}

// A stick read against the camera's heading only steers when the heading
// does not turn with the target: it holds until recentring brings it behind.
TEST(OrbitalFollowTest, HeadingHoldsWhileTheTargetTurnsUntilRecentred) {
    Engine engine;
    Scene& scene = engine.GetScene();
    SceneObject& target = scene.CreateObject("Target");
    SceneObject& object = scene.CreateObject("Cam");
    VirtualCamera& camera = object.AddBehaviour<VirtualCamera>();
    OrbitalFollow& body = object.AddBehaviour<OrbitalFollow>();
    body.followOffset = {0, 2, -5};
    // Without damping the position shows the heading alone, not a lag behind the target.
    body.damping = Vector3(0.0f);
    camera.Follow = target.Handle();
    camera.PreviousStateIsValid = false;
    body.UpdateBody(camera, 0.1f);
    camera.PreviousStateIsValid = true;

    target.GetTransform().SetEulerAngles({0, 90, 0}); // turns to face +x
    for (int i = 0; i < 20; ++i) body.UpdateBody(camera, 0.1f);
    EXPECT_NEAR(object.GetTransform().Position().x, 0.0f, 1e-3f); // still south of it
    EXPECT_NEAR(object.GetTransform().Position().z, -5.0f, 1e-3f);
    // The axis is measured from the target's heading, so holding still while the target turns by
    // 90 reads as -90.
    EXPECT_NEAR(body.XAxisValue, -90.0f, 1e-3f);

    body.recenteringEnabled = true;
    body.recenterWaitTime = 0.0f;
    for (int i = 0; i < 200; ++i) body.UpdateBody(camera, 0.1f);
    EXPECT_NEAR(object.GetTransform().Position().x, -5.0f, 1e-2f); // behind it again
    EXPECT_NEAR(object.GetTransform().Position().z, 0.0f, 1e-2f);
}

} // namespace
