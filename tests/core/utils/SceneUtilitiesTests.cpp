/*
 * Builds small object trees in a headless scene and checks what the scene helpers do to them:
 * layers, templates, delayed calls, bounds, cameras, canvases and emission. The tests share a
 * fixture that owns the engine, and googletest makes a new fixture for each test, so no object or
 * time scale carries over. Time moves only when a test runs frames of a fixed step, so the delay
 * tests can work out in advance on which side of a deadline they stand.
 */
#include "core/utils/CameraHelpers.h"
#include "core/utils/CoroutineManager.h"
#include "core/utils/Extensions.h"
#include "core/utils/GameObjectUtils.h"
#include "core/utils/Helpers.h"
#include "core/utils/ObjectExtensions.h"
#include "core/utils/RectTransformExtensions.h"
#include "host/camera/Camera.h"
#include "host/content/Resources.h"
#include "host/render/MeshRenderer.h"
#include "host/render/ParticleSystem.h"
#include "host/scene/Engine.h"
#include "host/ui/Canvas.h"
#include "host/ui/RectTransform.h"
#include "tests/support/ExpectNear.h"
#include "tests/support/TempContent.h"

#include <gtest/gtest.h>

namespace {

using namespace Kestrine;
using Host::Vector3;

// Seconds of real time per frame. At the time scale of 0.5 used below, a frame adds 0.05 s of game
// time.
constexpr double Delta = 0.1;

class SceneUtilitiesTest : public testing::Test {
protected:
    Host::Scene& Scene() { return _engine.GetScene(); }
    // Nothing delayed can fire between calls to this, since the tests advance the engine nowhere
    // else.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) _engine.RunFrame(Delta);
    }
    Host::Engine _engine;
};

using MathTest::ExpectNear;

TEST_F(SceneUtilitiesTest, LayersChangeOverTheHierarchyAndComeBack) {
    auto& root = Scene().CreateObject("Car");
    auto& body = Scene().CreateObject("Body", &root);
    auto& wheel = Scene().CreateObject("Wheel", &body);
    body.SetLayer(3);
    wheel.SetLayer(5);
    // Filled by the next call with the layers it overwrites. The restore needs it because the
    // three objects start on different layers: 0, 3 and 5.
    ObjectExtensions::LayersData old;
    ObjectExtensions::SetLayerForAllInChildAndParent(root, 9, old);
    EXPECT_EQ(wheel.Layer(), 9);
    ObjectExtensions::SetLayersForAllInChildAndParent(root, old);
    EXPECT_EQ(root.Layer(), 0);
    EXPECT_EQ(body.Layer(), 3);
    EXPECT_EQ(wheel.Layer(), 5);
    // Starts at body and works downwards, so wheel changes while root, above the starting point,
    // keeps layer 0.
    GameObjectUtils::SetLayerRecursivelly(body, 7);
    EXPECT_EQ(root.Layer(), 0);
    EXPECT_EQ(wheel.Layer(), 7);
}

TEST_F(SceneUtilitiesTest, InstantiateByPathNamesLikeTheTemplateOrFailsClearly) {
    ContentTest::TempContent content;
    // The template has a pose of its own so that the test can tell whether the new object takes it
    // over. The file is written with its extension but requested without it.
    content.Write("Props/Lamp.json", R"({"name": "Lamp", "position": [1, 2, 3], "euler": [0, 90, 0]})");
    Host::BehaviourRegistry registry;
    Host::Resources resources(Scene(), Host::ContentRoot(content.Root()), registry);
    auto& parent = Scene().CreateObject("Street");
    parent.GetTransform().SetPosition({10, 0, 0});

    auto& lamp = GameObjectUtils::Instantiate(resources, "Props/Lamp", &parent);
    EXPECT_EQ(lamp.Name(), "Lamp");
    EXPECT_EQ(lamp.Parent(), &parent);
    // The template's position and quarter turn are dropped: the lamp sits exactly on its parent at
    // x = 10. A kept 90 degree turn would give w of about 0.707 instead of 1.
    ExpectNear(lamp.GetTransform().LocalPosition(), {0, 0, 0});
    EXPECT_FLOAT_EQ(lamp.GetTransform().LocalRotation().w, 1);

    // Caught by hand so that the message can be compared too. FAIL covers the case where the call
    // returns normally, and an exception of another type would escape and fail the test.
    try {
        GameObjectUtils::Instantiate(resources, "Props/Missing", &parent);
        FAIL() << "no error";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Resource Props/Missing not found");
    }
}

TEST_F(SceneUtilitiesTest, SharedRoutineHostDelaysInGameTimeAndComesBack) {
    _engine.GetTime().SetTimeScale(0.5f);
    int called = 0;
    CoroutineManager::Delay(Scene(), 1.0f, [&] { ++called; });
    EXPECT_NE(Scene().FindObject(CoroutineManager::ObjectName), nullptr);
    Frames(19); // 0.95 s of game time
    EXPECT_EQ(called, 0);
    // 21 frames make 1.05 s of game time. Stopping at 0.95 and 1.05 keeps the checks off the exact
    // 1.0 s mark, where rounding of the summed steps could decide the result.
    Frames(2);
    EXPECT_EQ(called, 1);

    // The shared host is destroyed and a frame is run before the manager is used again, so the
    // second Delay can't rely on the object made by the first.
    Scene().Destroy(*Scene().FindObject(CoroutineManager::ObjectName));
    Frames(1);
    auto handle = CoroutineManager::Delay(Scene(), 0.1f, [&] { ++called; }); // a new host
    EXPECT_TRUE(handle.IsRunning());
    CoroutineManager::Kill(Scene(), handle);
    // Five frames are 0.25 s of game time, well past the 0.1 s delay, so an unchanged count shows
    // that Kill stopped the call.
    Frames(5);
    EXPECT_EQ(called, 1);
}

TEST_F(SceneUtilitiesTest, DelayedCallsCountRealOrGameTimeAndWaitCountsFrames) {
    auto& object = Scene().CreateObject("Panel");
    auto& host = object.AddBehaviour<CoroutineManager>();
    _engine.GetTime().SetTimeScale(0.5f);
    int real = 0, game = 0, waited = 0;
    // The last argument picks the clock: true counts real seconds, false counts scaled ones. With
    // equal delays of 0.5 s, the real one is due around frame 5 and the game one around frame 10.
    RoutineExtensions::CallDelayedWithCoroutine(
        host, 0.5f, [&] { ++real; }, true);
    RoutineExtensions::CallDelayedWithCoroutine(
        host, 0.5f, [&] { ++game; }, false);
    // The lambda is a coroutine that captures by reference, so it is kept in a named variable: the
    // closure must outlive the suspended routine. Its 0.3 s wait runs on game time, as 0.25 s is
    // too short and 0.45 s is enough.
    auto waitThenCount = [&]() -> Host::Routine {
        co_await RoutineExtensions::WaitCoroutine(host, 0.3f);
        ++waited;
    };
    host.StartRoutine(waitThenCount());
    Frames(5); // 0.5 s real, 0.25 s game
    EXPECT_EQ(waited, 0);
    Frames(1);
    EXPECT_EQ(real, 1);
    Frames(3); // 0.45 s game
    EXPECT_EQ(waited, 1);
    EXPECT_EQ(game, 0);
    Frames(2);
    EXPECT_EQ(game, 1);
}

TEST_F(SceneUtilitiesTest, BoundsBetweenSpacesAndScalingAroundAPivot) {
    auto& target = Scene().CreateObject("Target");
    target.GetTransform().SetPosition({10, 0, 0});
    target.GetTransform().SetRotation(Host::Euler(0, 90, 0));
    // Bounds hold a centre and half sizes. Seen from the target, this centre is 2 along world z,
    // which after the quarter turn is -2 along the target's own x.
    const Host::Bounds world{{10, 0, 2}, {1, 2, 3}};

    const Host::Bounds local = Helpers::GetBoundsInLocaleSpaceOfTransform(world, target.GetTransform());
    ExpectNear(local.center, target.GetTransform().InverseTransformPoint(world.center));
    ExpectNear(local.extents, {3, 2, 1}); // a quarter turn swaps x and z
    const Host::Bounds inverse = Extensions::InverseTransformBounds(target.GetTransform(), world);
    ExpectNear(inverse.extents, {3, 2, 1});
    ExpectNear(inverse.center, local.center);

    auto& source = Scene().CreateObject("Source");
    source.GetTransform().SetPosition({0, 5, 0});
    // The three-argument form takes bounds in the source's space. Their centre at the source's
    // origin is (0, 5, 0) in the world, and is then brought into the target's space.
    const Host::Bounds fromSource = Helpers::GetBoundsInLocaleSpaceOfTransform(
        {{0, 0, 0}, {1, 1, 1}}, source.GetTransform(), target.GetTransform());
    ExpectNear(fromSource.center, target.GetTransform().InverseTransformPoint({0, 5, 0}));

    auto& scaled = Scene().CreateObject("Scaled");
    scaled.GetTransform().SetLocalPosition({4, 2, 0});
    scaled.GetTransform().SetLocalScale({2, 2, 2});
    // The last argument is the new scale, not a factor. Along x the scale goes from 2 to 4, so the
    // distance of 4 from the pivot doubles to 8. In y and z the object is level with the pivot and
    // stays put.
    Helpers::ScaleTransformAroundPivot(scaled.GetTransform(), {0, 2, 0}, {4, 1, 1});
    ExpectNear(scaled.GetTransform().LocalPosition(), {8, 2, 0});
    ExpectNear(scaled.GetTransform().LocalScale(), {4, 1, 1});
}

TEST_F(SceneUtilitiesTest, MainCameraIsRememberedAndFoundAgainAndRectsOverlapInWorld) {
    auto& first = Scene().CreateObject("Camera");
    first.SetTag(Host::Camera::MainCameraTag);
    first.AddBehaviour<Host::Camera>();
    EXPECT_EQ(CameraHelpers::MainCamera(Scene()), first.GetBehaviour<Host::Camera>());
    // The camera found above is gone after this, so a remembered result must be dropped and the
    // search repeated.
    Scene().Destroy(first);
    Frames(1);
    auto& second = Scene().CreateObject("Other Camera");
    second.SetTag(Host::Camera::MainCameraTag);
    second.AddBehaviour<Host::Camera>();
    EXPECT_EQ(CameraHelpers::MainCamera(Scene()), second.GetBehaviour<Host::Camera>());

    auto& a = Scene().CreateObject("A").AddBehaviour<Host::RectTransform>();
    auto& b = Scene().CreateObject("B").AddBehaviour<Host::RectTransform>();
    a.sizeDelta = {10, 10};
    b.sizeDelta = {10, 10};
    b.Object().GetTransform().SetPosition({8, 0, 0});
    // The rectangle is centred on its object: 10 wide at x = 0 spans -5..5. b at x = 8 spans
    // 3..13, so they share 3..5.
    const Host::Rect rect = RectTransformExtensions::WorldRect(a);
    EXPECT_FLOAT_EQ(rect.x, -5);
    EXPECT_FLOAT_EQ(rect.width, 10);
    EXPECT_TRUE(RectTransformExtensions::Overlaps(a, b));
    b.Object().GetTransform().SetLocalScale({0.5f, 0.5f, 1});
    b.Object().GetTransform().SetPosition({8.5f, 0, 0});
    EXPECT_FALSE(RectTransformExtensions::Overlaps(a, b)); // b now spans 6..11
}

TEST_F(SceneUtilitiesTest, HierarchyTogglesEmissionAndSharedBounds) {
    auto& root = Scene().CreateObject("Wreck");
    auto& child = Scene().CreateObject("Smoke", &root);
    auto& smoke = child.AddBehaviour<Host::ParticleSystem>();
    smoke.Play();
    ASSERT_TRUE(smoke.IsEmitting());
    // Called on the parent, while the emitter sits on the child.
    ObjectExtensions::DisableParticlesEmission(root);
    EXPECT_FALSE(smoke.IsEmitting());

    auto& first = root.AddBehaviour<Host::MeshRenderer>();
    auto& second = child.AddBehaviour<Host::MeshRenderer>();
    first.worldBounds = {{0, 0, 0}, {1, 1, 1}};
    second.worldBounds = {{4, 0, 0}, {1, 2, 1}};
    Host::Bounds shared;
    // In x the boxes span -1..1 and 3..5, together -1..5: centre 2, half size 3. In y the larger
    // half size of 2 wins.
    ASSERT_TRUE(ObjectExtensions::TryGetSharedBoundsFromChild<Host::MeshRenderer>(root, shared));
    ExpectNear(shared.center, {2, 0, 0});
    ExpectNear(shared.extents, {3, 2, 1});
    // Without a renderer the call returns false and also clears the output, which still held the
    // bounds from above.
    EXPECT_FALSE(
        ObjectExtensions::TryGetSharedBoundsFromChild<Host::MeshRenderer>(Scene().CreateObject("Empty"), shared));
    ExpectNear(shared.extents, {0, 0, 0});

    auto& ui = Scene().CreateObject("UI");
    auto& rootCanvas = ui.AddBehaviour<Host::Canvas>();
    auto& panel = Scene().CreateObject("Panel", &ui);
    panel.AddBehaviour<Host::Canvas>(); // nested: not a root canvas
    auto& button = Scene().CreateObject("Button", &panel);
    EXPECT_EQ(ObjectExtensions::GetFirstRootCanvasInParent(button), &rootCanvas);
    EXPECT_EQ(ObjectExtensions::GetFirstRootCanvasInParent(root), nullptr);

    ObjectExtensions::ToggleColiders<Host::MeshRenderer>(root, false);
    EXPECT_FALSE(first.Enabled());
    EXPECT_TRUE(second.Enabled()); // only the object's own
}

} // namespace
