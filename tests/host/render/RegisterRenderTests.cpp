/*
 * Loads a scene written as JSON and checks that its fields reach the render behaviours. The
 * content goes to a temporary folder, the behaviour types are registered, and the resource loader
 * then builds the objects in the engine's scene. The test finds each object by name and reads its
 * behaviour's fields, including enums given by name, colours given as arrays and nested lists. One
 * object carries a bad value on purpose, to show that it does not spoil the rest of the load.
 */
#include "host/content/Resources.h"
#include "host/log/Log.h"
#include "host/render/LineRenderer.h"
#include "host/render/MeshRenderer.h"
#include "host/render/ParticleSystem.h"
#include "host/render/RegisterRender.h"
#include "host/render/RenderSettings.h"
#include "host/scene/Engine.h"

#include "tests/support/TempContent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace Host;

namespace {

TEST(RegisterRenderTest, SceneContentSetsTheRenderBehaviours) {
    const ContentTest::TempContent content;
    const auto dir = content.Root();
    // The file has to exist before LoadScene, which names it without the extension. Fields left
    // out here, such as anything that starts the smoke, test the defaults.
    content.Write("Scenes/Corner.json", R"({ "objects": [
        { "name": "Tower", "behaviours": [ { "type": "MeshRenderer", "fields": {
            "primitive": "Cylinder", "color": [0.5, 0.25, 1, 1], "outline": true } } ] },
        { "name": "Lighting", "behaviours": [ { "type": "RenderSettings", "fields": {
            "fog": true, "fogMode": "ExponentialSquared", "fogDensity": 0.02, "ambientLight": [0.1, 0.2, 0.3, 1] } } ] },
        { "name": "Smoke", "behaviours": [ { "type": "ParticleSystem", "fields": {
            "looping": false, "shape": "Sphere", "bursts": [ { "time": 0.5, "count": 3 } ], "stopAction": "Destroy" } } ] },
        { "name": "Route", "behaviours": [ { "type": "LineRenderer", "fields": {
            "positions": [[0, 0, 0], [1, 0, 0], [1, 0, 1]], "startWidth": 0.5 } } ] },
        { "name": "Bad", "behaviours": [ { "type": "MeshRenderer", "fields": { "primitive": "Pyramid" } } ] }
    ] })");
    Engine engine;
    BehaviourRegistry registry;
    // Has to come before the load, since the loader finds the types named in the JSON through this
    // registry.
    RegisterRenderBehaviours(registry);
    Resources resources(engine.GetScene(), ContentRoot(dir.string()), registry);
    // Created before the load, so that the message about the bad value is caught.
    LogCapture log;
    // The load counts as ok despite the bad primitive. If it failed, the test would stop here
    // instead of following null objects below.
    ASSERT_TRUE(resources.LoadScene("Scenes/Corner").ok);
    Scene& scene = engine.GetScene();

    auto* tower = scene.FindObject("Tower")->GetBehaviour<MeshRenderer>();
    EXPECT_EQ(tower->primitive, PrimitiveType::Cylinder);
    EXPECT_EQ(tower->color, Color(0.5f, 0.25f, 1, 1));
    EXPECT_TRUE(tower->outline);
    // A reference into the behaviour, valid while the scene keeps the object.
    const auto& settings = scene.FindObject("Lighting")->GetBehaviour<RenderSettings>()->values;
    EXPECT_TRUE(settings.fog);
    EXPECT_EQ(settings.fogMode, FogMode::ExponentialSquared);
    EXPECT_FLOAT_EQ(settings.fogDensity, 0.02f);
    auto* smoke = scene.FindObject("Smoke")->GetBehaviour<ParticleSystem>();
    EXPECT_FALSE(smoke->emitter.looping);
    EXPECT_EQ(smoke->emitter.shape, ParticleShape::Sphere);
    // Stops the test on a wrong count, because the next line reads element 0.
    ASSERT_EQ(smoke->emitter.bursts.size(), 1u);
    EXPECT_EQ(smoke->emitter.bursts[0].count, 3);
    EXPECT_EQ(smoke->stopAction, ParticleStopAction::Destroy);
    EXPECT_TRUE(smoke->IsPlaying()); // plays on awake
    auto* route = scene.FindObject("Route")->GetBehaviour<LineRenderer>();
    EXPECT_EQ(route->PositionCount(), 3);
    EXPECT_FLOAT_EQ(route->startWidth, 0.5f);
    // A bad value is reported and the field keeps its default.
    EXPECT_EQ(scene.FindObject("Bad")->GetBehaviour<MeshRenderer>()->primitive, PrimitiveType::None);
    EXPECT_TRUE(log.Contains("Pyramid"));
}

} // namespace
