/*
 * Runs whole engine frames and checks what the render stage reports and collects. Installed in an
 * engine, the stage takes a camera from a provider or from the scene's main camera, tests the
 * renderers against its view, sends visibility changes and, when drawing is on, fills a draw list.
 * Visibility and drawing are kept apart: callbacks follow the camera's view, while occlusion only
 * thins out the draw list. Scene changes show up in the results after the next frame, so the tests
 * run one between a change and its check.
 */
#include "host/camera/Camera.h"
#include "host/render/CullingGroup.h"
#include "host/render/LineRenderer.h"
#include "host/render/MeshRenderer.h"
#include "host/render/ParticleSystem.h"
#include "host/render/RenderSettings.h"
#include "host/render/RenderStage.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Host;

namespace {

// Writes visibility callbacks as text, so that one comparison checks object, direction and order.
// The log pointer has to be set before the first frame, since the callbacks use it without a null
// check.
struct VisibilityLog : Behaviour {
    std::vector<std::string>* log = nullptr;
    void OnBecameVisible() override { log->push_back(Object().Name() + " visible"); }
    void OnBecameInvisible() override { log->push_back(Object().Name() + " invisible"); }
};

// The camera at the origin looks along +z.
class RenderStageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Fixes the view, so these tests need no camera object in the scene. Returning true tells
        // the stage that the camera was filled in.
        stage.SetCameraProvider([](DrawCamera& camera, float aspect) {
            camera = DrawCamera::FromPose(Vector3(0.0f), IdentityQuaternion(), 60.0f, aspect);
            return true;
        });
        stage.Install(engine);
    }
    // Makes a unit cube with its own visibility log. The returned reference lasts as long as the
    // object stays in the scene.
    MeshRenderer& Box(const std::string& name, Vector3 at) {
        SceneObject& o = engine.GetScene().CreateObject(name);
        o.GetTransform().SetPosition(at);
        auto& r = o.AddBehaviour<MeshRenderer>();
        r.primitive = PrimitiveType::Cube;
        o.AddBehaviour<VisibilityLog>().log = &log;
        return r;
    }
    void Frame() { engine.RunFrame(1.0 / 60.0); }

    Engine engine;
    RenderStage stage;
    std::vector<std::string> log;
};

TEST_F(RenderStageTest, VisibilityChangesReachTheObjectOnce) {
    MeshRenderer& ahead = Box("ahead", {0, 0, 10});
    MeshRenderer& behind = Box("behind", {0, 0, -10});
    int rendererCallbacks = 0;
    ahead.visibility.onBecameVisible = [&] { ++rendererCallbacks; };
    Frame();
    // The second frame changes nothing and must add no second entry.
    Frame();
    // The box behind the camera logs nothing, because it starts out invisible and so has not
    // changed.
    EXPECT_EQ(log, (std::vector<std::string>{"ahead visible"}));
    EXPECT_EQ(rendererCallbacks, 1);
    EXPECT_TRUE(ahead.visibility.IsVisible());
    EXPECT_FALSE(behind.visibility.IsVisible());
    EXPECT_NEAR(ahead.worldBounds.center.z, 10.0f, 1e-5f);

    // Moving out of view, into view, disabling and deactivating all count.
    log.clear();
    ahead.GetTransform().SetPosition({0, 0, -10});
    behind.GetTransform().SetPosition({0, 0, 10});
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"ahead invisible", "behind visible"}));
    log.clear();
    // The box stays in front of the camera through all of this, so the entries come from the
    // switches alone. A frame follows each switch to give it its own entry.
    behind.SetEnabled(false);
    Frame();
    behind.SetEnabled(true);
    Frame();
    behind.Object().SetActive(false);
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"behind invisible", "behind visible", "behind invisible"}));
    EXPECT_FALSE(behind.visibility.IsVisible());
}

TEST_F(RenderStageTest, NothingToDrawIsInvisibleAndDrawListFollowsTheScene) {
    MeshRenderer& empty = Box("empty", {0, 0, 10});
    // It stands in full view at the same place as the red box, so only the lack of a shape can
    // keep it invisible.
    empty.primitive = PrimitiveType::None;
    MeshRenderer& red = Box("red", {0, 0, 10});
    red.color = {1, 0, 0, 1};
    auto material = std::make_shared<Material>("Glass", Color(0, 0, 1, 0.5f));
    material->blend = BlendMode::Transparent;
    MeshRenderer& glass = Box("glass", {1, 0, 10});
    glass.SetSharedMaterial(material);
    SceneObject& settings = engine.GetScene().CreateObject("Lighting");
    settings.AddBehaviour<RenderSettings>().values.fog = true;
    SceneObject& lineObject = engine.GetScene().CreateObject("Line");
    lineObject.GetTransform().SetPosition({0, 5, 0});
    auto& line = lineObject.AddBehaviour<LineRenderer>();
    // The points are then relative to the object, which stands at (0, 5, 0).
    line.useWorldSpace = false;
    line.SetPositions({{0, 0, 0}, {1, 0, 0}});

    Frame();
    EXPECT_TRUE(stage.Frame().meshes.empty()); // not drawing: visibility only
    // The red box and the glass. Visibility is worked out even while drawing is off.
    EXPECT_EQ(stage.VisibleRendererCount(), 2);
    stage.SetDrawing(true);
    Frame();
    const DrawList& list = stage.Frame();
    EXPECT_EQ(std::count(log.begin(), log.end(), "empty visible"), 0);
    ASSERT_EQ(list.meshes.size(), 2u);
    // The opaque box comes first, and the glass, whose material blends, follows it.
    EXPECT_EQ(list.meshes[0].color, Color(1, 0, 0, 1));
    EXPECT_FALSE(list.meshes[0].transparent);
    EXPECT_TRUE(list.meshes[1].transparent);
    EXPECT_TRUE(list.settings.fog);
    // The line lies at z 0, level with the camera and not in front of it, yet it is in the list.
    ASSERT_EQ(list.lines.size(), 1u);
    // The local point (1, 0, 0) plus the object's position gives (1, 5, 0).
    EXPECT_EQ(list.lines[0].points[1], Vector3(1, 5, 0));
}

TEST_F(RenderStageTest, ParticlesSimulateAndRunTheirStopAction) {
    SceneObject& root = engine.GetScene().CreateObject("Explosion");
    auto& parent = root.AddBehaviour<ParticleSystem>();
    SceneObject& child = engine.GetScene().CreateObject("Sparks", &root);
    auto& sparks = child.AddBehaviour<ParticleSystem>();
    for (ParticleSystem* s : {&parent, &sparks}) {
        s->emitter.looping = false;
        s->emitter.duration = 0.1f;
        s->emitter.rateOverTime = 0.0f;
        s->emitter.bursts = {{0.0f, 4}};
    }
    parent.emitter.startLifetime = 0.2f;
    sparks.emitter.startLifetime = 0.5f;
    parent.stopAction = ParticleStopAction::Destroy;
    // The handle can still be asked after the object is destroyed, when the references to it and
    // its behaviours no longer hold.
    const ObjectHandle handle = root.Handle();
    stage.SetDrawing(true);
    Frame(); // played on enable; the bursts come out on the first step
    // Four particles from the parent and four from the child.
    EXPECT_EQ(stage.Frame().points.size(), 8u);
    // About 0.35 seconds have now passed: longer than the parent's particles live, 0.2, but
    // shorter than the sparks' 0.5.
    for (int i = 0; i < 20; ++i) Frame();
    // The sparks live longer; the stop action waits for them.
    ASSERT_TRUE(handle.IsAlive());
    // With false only the system's own particles count; without it the child's sparks keep the
    // parent alive.
    EXPECT_FALSE(parent.IsAlive(false));
    EXPECT_TRUE(parent.IsAlive());
    // By about 0.68 seconds the sparks are gone too, and the stop action destroys the root.
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_TRUE(handle.IsDestroyed());
}

TEST(RenderStageCameraTest, FollowsTheMainCameraAndItsCullingMask) {
    Engine engine;
    RenderStage stage;
    // No provider is set here, so the stage has to find the camera through its tag.
    stage.Install(engine);
    Scene& scene = engine.GetScene();
    SceneObject& cameraObject = scene.CreateObject("Camera");
    cameraObject.SetTag(Camera::MainCameraTag);
    cameraObject.GetTransform().SetPosition({100, 0, 0});
    auto& camera = cameraObject.AddBehaviour<Camera>();
    // All layers except 3, the one the masked box is put on.
    camera.cullingMask = ~(1 << 3);
    auto box = [&](Vector3 at, int layer) -> MeshRenderer& {
        SceneObject& o = scene.CreateObject("Box");
        o.GetTransform().SetPosition(at);
        o.SetLayer(layer);
        auto& r = o.AddBehaviour<MeshRenderer>();
        r.primitive = PrimitiveType::Cube;
        return r;
    };
    MeshRenderer& seen = box({100, 0, 10}, 0);
    MeshRenderer& masked = box({100, 0, 10}, 3);
    MeshRenderer& origin = box({0, 0, 10}, 0); // in front of the overview, not of this camera
    engine.RunFrame(1.0 / 60.0);
    EXPECT_TRUE(seen.visibility.IsVisible());
    EXPECT_FALSE(masked.visibility.IsVisible());
    EXPECT_FALSE(origin.visibility.IsVisible());
    EXPECT_EQ(stage.Frame().camera.position, Vector3(100, 0, 0));
}

} // namespace

namespace {

TEST(CullingGroupTest, ReportsEachSphereThatChanges) {
    Engine engine;
    RenderStage stage;
    stage.SetCameraProvider([](DrawCamera& camera, float aspect) {
        camera = DrawCamera::FromPose(Vector3(0.0f), IdentityQuaternion(), 60.0f, aspect);
        return true;
    });
    stage.Install(engine);
    SceneObject& o = engine.GetScene().CreateObject("Traffic");
    auto& group = o.AddBehaviour<CullingGroup>();
    group.SetBoundingSpheres({{{0, 0, 10}, 1}, {{0, 0, -10}, 1}, {{5, 0, 20}, 1}});
    // The count limits how much of the list is tested, so the third sphere is left out although it
    // lies in front of the camera.
    group.SetBoundingSphereCount(2); // the third is not tested
    std::vector<std::pair<int, bool>> events;
    group.onStateChanged = [&](const CullingGroupEvent& e) {
        // An event has to mean a real change, so the two states may not be equal.
        EXPECT_NE(e.isVisible, e.wasVisible);
        events.push_back({e.index, e.isVisible});
    };
    engine.RunFrame(1.0 / 60.0);
    engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(events, (std::vector<std::pair<int, bool>>{{0, true}}));
    EXPECT_TRUE(group.IsVisible(0));
    EXPECT_FALSE(group.IsVisible(2));
    // Index 2 is past the count and 7 is past the list; both simply give false.
    EXPECT_FALSE(group.IsVisible(7));

    events.clear();
    // The spheres are changed in place, without setting the list again, and the next frame must
    // pick that up.
    group.BoundingSpheres()[0].position = {0, 0, -10};
    group.BoundingSpheres()[1].position = {0, 0, 10};
    engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(events, (std::vector<std::pair<int, bool>>{{0, false}, {1, true}}));
    events.clear();
    // While disabled, the group neither tests nor reports: sphere 1 moves behind the camera and
    // still keeps its last result.
    group.SetEnabled(false);
    group.BoundingSpheres()[1].position = {0, 0, -10};
    engine.RunFrame(1.0 / 60.0);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(group.IsVisible(1)); // kept while disabled
}

} // namespace

// A wall with an occluder box hides a box behind it from the drawing only:
// its visibility and callbacks stay with the frustum. A see-through wall, a
// wall drawing another mesh than its own, or culling turned off hide nothing.
TEST_F(RenderStageTest, OccludersHideFromTheDrawingOnly) {
    stage.SetDrawing(true);
    SceneObject& wallObject = engine.GetScene().CreateObject("wall");
    wallObject.GetTransform().SetPosition({0, 0, 10});
    wallObject.GetTransform().SetLocalScale({10, 10, 1});
    auto& wall = wallObject.AddBehaviour<MeshRenderer>();
    // Build gives the wall a mesh of its own, separate from the shared cube that Get returns, so
    // the pointers in the draw list tell the wall from the other boxes.
    wall.mesh = Primitives::Build(PrimitiveType::Cube);
    // The boxes are in the mesh's own space. The object's scale turns the unit cube into a wall 10
    // wide, 10 high and 1 thick.
    wall.occluderBoxes = {wall.mesh->bounds};
    MeshRenderer& hidden = Box("hidden", {0, 0, 20});
    // At x 12 its outer edge passes the wall's outline: 12.5/19.5 is about 0.64, against 5/9.5,
    // about 0.53.
    Box("beside", {12, 0, 20});
    auto drawn = [&] {
        std::vector<const Mesh*> meshes;
        for (const MeshDraw& d : stage.Frame().meshes) meshes.push_back(d.mesh.get());
        return meshes;
    };
    const Mesh* cube = Primitives::Get(PrimitiveType::Cube).get();

    Frame();
    EXPECT_EQ(stage.OccludedCount(), 1);
    EXPECT_EQ(drawn(), (std::vector<const Mesh*>{wall.mesh.get(), cube})); // the wall and "beside"
    // The hidden box is missing from the draw list but still counts as visible and has had its
    // callback.
    EXPECT_TRUE(hidden.visibility.IsVisible());
    EXPECT_EQ(log, (std::vector<std::string>{"hidden visible", "beside visible"}));

    stage.SetOcclusionCulling(false);
    Frame();
    EXPECT_EQ(stage.OccludedCount(), 0);
    EXPECT_EQ(drawn().size(), 3u);
    stage.SetOcclusionCulling(true);

    auto glass = std::make_shared<Material>("Glass");
    glass->blend = BlendMode::Transparent;
    wall.SetSharedMaterial(glass);
    Frame();
    EXPECT_EQ(drawn().size(), 3u);
    // Takes the glass off again, so that the next check is decided by the outline alone.
    wall.SetSharedMaterial(nullptr);

    hidden.outline = true; // drawn larger than its bounds
    Frame();
    EXPECT_EQ(drawn().size(), 3u);
    hidden.outline = false;

    wall.mesh = nullptr; // now the primitive: the boxes were for the old mesh
    wall.primitive = PrimitiveType::Cube;
    Frame();
    EXPECT_EQ(drawn().size(), 3u);
    // Still the two entries from the first frame: no change in occlusion has reached the
    // callbacks.
    EXPECT_EQ(log.size(), 2u);
}

// A particle system's material tints its particles where they are drawn;
// without one they keep their own colours.
TEST_F(RenderStageTest, AParticleMaterialTintsTheDrawnParticles) {
    SceneObject& object = engine.GetScene().CreateObject("Debris");
    object.GetTransform().SetPosition(Vector3(0, 0, 5));
    auto& particles = object.AddBehaviour<ParticleSystem>();
    particles.emitter.looping = false;
    particles.emitter.rateOverTime = 0.0f;
    particles.emitter.bursts = {{0.0f, 3}};
    particles.emitter.startLifetime = 5.0f;
    particles.emitter.startColor = Color(0.5f, 1.0f, 1.0f, 1.0f);
    // With equal start and end colours age does not change the particles, so the exact comparisons
    // below hold in both frames.
    particles.emitter.endColor = particles.emitter.startColor;
    stage.SetDrawing(true);
    Frame();
    ASSERT_EQ(stage.Frame().points.size(), 3u);
    EXPECT_EQ(particles.SharedMaterial(), nullptr);
    EXPECT_EQ(stage.Frame().points[0].color, Color(0.5f, 1.0f, 1.0f, 1.0f));

    auto red = std::make_shared<Material>("Red", Color(1.0f, 0.0f, 0.0f, 1.0f));
    particles.SetSharedMaterial(red);
    EXPECT_EQ(particles.SharedMaterial(), red);
    Frame();
    // The tint multiplies channel by channel: (0.5, 1, 1, 1) times (1, 0, 0, 1) gives (0.5, 0, 0,
    // 1).
    for (const auto& point : stage.Frame().points) EXPECT_EQ(point.color, Color(0.5f, 0.0f, 0.0f, 1.0f));
}
