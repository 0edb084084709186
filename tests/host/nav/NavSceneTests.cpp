/*
 * Runs navigation through the scene: a surface behaviour holds the mesh, agents and obstacles sit
 * on other objects, and engine frames move them. The fixture bakes the street map and hands it to
 * the surface before a test body starts, so agents can plan a path as soon as they are added.
 * Tests then read the results from the objects' transforms or from the agent. The last test uses
 * its own engine and goes through content files instead, to check when a surface bakes again.
 */
#include "NavTestMesh.h"

#include "host/log/Log.h"
#include "host/nav/NavMeshAgent.h"
#include "host/nav/NavMeshObstacle.h"
#include "host/nav/NavMeshSurface.h"
#include "host/scene/Engine.h"

#include "tests/support/TempContent.h"

#include <filesystem>
#include <fstream>

using namespace Host;

namespace {

class NavSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        NavMeshData data;
        std::string error;
        ASSERT_TRUE(NavMeshBuilder::Bake(NavTest::StreetGeometry(), {}, data, error)) << error;
        engine.GetScene().CreateObject("Nav").AddBehaviour<NavMeshSurface>().SetMesh(data);
    }
    Engine engine;
};

TEST_F(NavSceneTest, AgentMovesItsObjectOrOnlySteersWithRootMotion) {
    SceneObject& walker = engine.GetScene().CreateObject("Walker");
    walker.GetTransform().SetPosition({1.0f, 0.0f, 0.0f});
    NavMeshAgent& agent = walker.AddBehaviour<NavMeshAgent>();
    ASSERT_TRUE(agent.SetDestination({18.0f, 0.0f, 16.0f}));
    engine.RunHeadless(60 * 15);
    EXPECT_LT(Distance(walker.GetTransform().Position(), Vector3(18.0f, 0.0f, 16.0f)), 0.5f);
    // Forward has unit length, so a z above 0.5 means facing within 60 degrees of the second
    // street's direction.
    EXPECT_GT(walker.GetTransform().Forward().z, 0.5f); // turned up the second street

    SceneObject& rooted = engine.GetScene().CreateObject("Rooted");
    rooted.GetTransform().SetPosition({1.0f, 0.0f, 0.0f});
    NavMeshAgent& steering = rooted.AddBehaviour<NavMeshAgent>();
    steering.SetUpdatePosition(false);
    ASSERT_TRUE(steering.SetDestination({15.0f, 0.0f, 0.0f}));
    engine.RunHeadless(30);
    // Compared exactly: with position updates off, the agent must not touch the transform at all,
    // though its velocity below shows that it steers.
    EXPECT_EQ(rooted.GetTransform().Position(), Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_GT(steering.Velocity().x, 1.0f);

    steering.SetEnabled(false);
    // Read after disabling, so the comparison shows that the write below changes nothing.
    const Vector3 before = steering.NextPosition();
    steering.SetNextPosition({5.0f, 0.0f, 0.0f}); // a no-op, not an error
    EXPECT_EQ(steering.NextPosition(), before);
    EXPECT_EQ(steering.Velocity(), Vector3(0.0f));
    EXPECT_FALSE(steering.SetDestination({3.0f, 0.0f, 0.0f}));
}

TEST_F(NavSceneTest, ObstacleKeepsAgentsOut) {
    SceneObject& standing = engine.GetScene().CreateObject("Standing");
    standing.GetTransform().SetPosition({8.0f, 0.0f, 0.0f});
    standing.AddBehaviour<NavMeshObstacle>().radius = 0.5f;
    SceneObject& walker = engine.GetScene().CreateObject("Walker");
    walker.GetTransform().SetPosition({1.0f, 0.0f, 0.0f});
    walker.AddBehaviour<NavMeshAgent>().SetDestination({15.0f, 0.0f, 0.0f});
    float closest = 100.0f;
    for (int frame = 0; frame < 300; ++frame) {
        engine.RunFrame(1.0 / 60.0);
        // Measured between the objects' transforms, so it also proves that the agent's avoidance
        // reaches the scene.
        Vector3 offset = walker.GetTransform().Position() - standing.GetTransform().Position();
        offset.y = 0.0f;
        closest = std::min(closest, Magnitude(offset));
    }
    // The obstacle's radius is 0.5, so the walker's centre keeps at least 0.2 from its edge.
    EXPECT_GT(closest, 0.7f);
}

// An agent steers clear of other obstacles but not of its own object's, as
// that obstacle comes and goes while the rest of the scene stands still.
TEST_F(NavSceneTest, AgentKnowsItsOwnObstacleAsItComesAndGoes) {
    SceneObject& walker = engine.GetScene().CreateObject("Walker");
    walker.GetTransform().SetPosition({1.0f, 0.0f, 0.0f});
    const NavMeshAgent& agent = walker.AddBehaviour<NavMeshAgent>();
    // One frame without any obstacle sets the starting point: -1 stands for none to ignore.
    engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(agent.Agent().obstacleToIgnore, -1);

    // The second round shows that an obstacle added after a removal is noticed too, and that the
    // agent holds no id from the first.
    for (int round = 0; round < 2; ++round) {
        NavMeshObstacle& own = walker.AddBehaviour<NavMeshObstacle>();
        engine.RunFrame(1.0 / 60.0);
        ASSERT_GE(own.ObstacleId(), 0);
        EXPECT_EQ(agent.Agent().obstacleToIgnore, own.ObstacleId()) << "round " << round;
        engine.GetScene().Destroy(own);
        engine.RunFrame(1.0 / 60.0);
        // The id is checked two frames after the removal, but one frame after the adding.
        engine.RunFrame(1.0 / 60.0);
        EXPECT_EQ(agent.Agent().obstacleToIgnore, -1) << "round " << round;
    }
}

TEST(NavSurfaceLoadTest, StaleOrMissingBakeIsRebakedFromTheGeometry) {
    const ContentTest::TempContent content;
    const auto root = content.Root();
    // Only the geometry is written, so the first load finds no bake and has to make one.
    content.Write("Nav/Town.walkable.json", R"({"quads":[{"center":[5,0,0],"size":[10,4]}]})");
    Engine engine;
    NavMeshSurface& surface = engine.GetScene().CreateObject("Nav").AddBehaviour<NavMeshSurface>();
    surface.mesh.path = "Nav/Town.nav";
    surface.geometry.path = "Nav/Town.walkable.json";
    {
        LogCapture log;
        ASSERT_TRUE(surface.Load(ContentRoot(root)));
        EXPECT_TRUE(surface.WasRebaked());
        // The bake again must be logged with the name of the file that caused it.
        EXPECT_TRUE(log.Contains("Nav/Town.nav"));
    }
    EXPECT_TRUE(surface.Mesh().SamplePosition({5.0f, 0.0f, 0.0f}, 1.0f).hit);

    // A bake of the current geometry is read as it is.
    NavGeometry geometry;
    std::string error;
    ASSERT_TRUE(NavGeometry::FromJson(R"({"quads":[{"center":[5,0,0],"size":[10,4]}]})", geometry, error));
    NavMeshData data;
    // Baked with the surface's own settings, because the hash covers them too; other settings
    // would make the load below bake again.
    ASSERT_TRUE(NavMeshBuilder::Bake(geometry, surface.settings, data, error));
    ASSERT_TRUE(data.Save(root / "Nav" / "Town.nav", error));
    ASSERT_TRUE(surface.Load(ContentRoot(root)));
    EXPECT_FALSE(surface.WasRebaked());

    // The streets change: the stored hash no longer matches.
    content.Write("Nav/Town.walkable.json", R"({"quads":[{"center":[5,0,0],"size":[12,4]}]})");
    // Town.nav still holds the hash for the 10 wide quad, while the geometry is now 12 wide.
    ASSERT_TRUE(surface.Load(ContentRoot(root)));
    EXPECT_TRUE(surface.WasRebaked());
}

} // namespace
