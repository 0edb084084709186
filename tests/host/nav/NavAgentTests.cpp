/*
 * Drives a NavAgent by hand over the baked street mesh, without a scene or engine. In each test
 * the agent is put on the mesh with Warp and given a target with SetDestination, and where it
 * should move, Update advances it by a fixed time step. The fixture is built anew for each test,
 * so obstacles and agents never carry over.
 */
#include "NavTestMesh.h"

#include "host/nav/NavAgent.h"

using namespace Host;

namespace {

class NavAgentTest : public ::testing::Test {
protected:
    // A fatal failure while baking or loading here keeps the test body from running on an empty
    // mesh.
    void SetUp() override { NavTest::LoadStreets(mesh); }
    NavMesh mesh;
};

TEST_F(NavAgentTest, ReachesATargetAroundTheCornerAndStops) {
    NavAgent agent;
    agent.speed = 4.0f;
    agent.stoppingDistance = 0.5f;
    agent.areaMask = NavAreaBit(NavArea::Walkable);
    ASSERT_TRUE(agent.Warp(mesh, {1.0f, 0.0f, 0.0f}));
    const Vector3 target(18.0f, 0.0f, 16.0f);
    ASSERT_TRUE(agent.SetDestination(mesh, target));
    EXPECT_EQ(agent.PathStatus(), NavMeshPathStatus::PathComplete);

    float firstRemaining = -1.0f;
    for (int frame = 0; frame < 60 * 20; ++frame) {
        // Repeating the same target must not hold the agent up, or it would not arrive within the
        // 1200 frames.
        agent.SetDestination(mesh, target); // as the game does every frame
        agent.Update(mesh, 1.0f / 60.0f);
        if (frame == 0) firstRemaining = agent.RemainingDistance();
        // Never leaves the sidewalk.
        EXPECT_TRUE(mesh.SamplePosition(agent.NextPosition(), 0.2f, NavAreaBit(NavArea::Walkable)).hit);
    }
    // The straight line is only about 23.3 long, so passing 25 shows the distance is measured
    // along the path around the corner.
    EXPECT_GT(firstRemaining, 25.0f);
    // The agent halts 0.5 short of the target, which leaves 0.1 of slack.
    EXPECT_LE(agent.RemainingDistance(), 0.6f);
    EXPECT_LT(Distance(agent.NextPosition(), target), 0.7f);
    EXPECT_LT(Magnitude(agent.Velocity()), 0.05f);
}

TEST_F(NavAgentTest, RootMotionOwnerWritesThePositionBack) {
    NavAgent agent;
    agent.updatePosition = false;
    ASSERT_TRUE(agent.Warp(mesh, {1.0f, 0.0f, 0.0f}));
    ASSERT_TRUE(agent.SetDestination(mesh, {15.0f, 0.0f, 0.0f}));
    Vector3 body(1.0f, 0.0f, 0.0f);
    for (int frame = 0; frame < 30; ++frame) {
        agent.Update(mesh, 1.0f / 30.0f);
        // The body moves at half the steering velocity (its own animation).
        body += agent.Velocity() * 0.5f / 30.0f;
        agent.SetNextPosition(mesh, body);
    }
    EXPECT_GT(agent.Velocity().x, 1.0f);
    EXPECT_NEAR(agent.NextPosition().x, body.x, 0.05f);
    // A write off the mesh is clamped to it.
    agent.SetNextPosition(mesh, {agent.NextPosition().x, 0.0f, 30.0f});
    // The street here spans z -2 to 2, so a write at z 30 must land on its edge.
    EXPECT_LT(agent.NextPosition().z, 2.0f);
}

TEST_F(NavAgentTest, StopsWhenToldAndAvoidsObstacleDiscs) {
    NavAgent agent;
    ASSERT_TRUE(agent.Warp(mesh, {1.0f, 0.0f, 0.0f}));
    ASSERT_TRUE(agent.SetDestination(mesh, {15.0f, 0.0f, 0.0f}));
    const int obstacle = mesh.AddObstacle({{8.0f, 0.0f, 0.0f}, 0.5f, true});
    float closest = 100.0f;
    for (int frame = 0; frame < 300; ++frame) {
        agent.Update(mesh, 1.0f / 60.0f);
        Vector3 offset = agent.NextPosition() - Vector3(8.0f, 0.0f, 0.0f);
        offset.y = 0.0f;
        closest = std::min(closest, Magnitude(offset));
    }
    // Centre distance must cover both radii, less 5 cm of tolerance.
    EXPECT_GE(closest, 0.5f + agent.radius - 0.05f);
    mesh.RemoveObstacle(obstacle);
    EXPECT_EQ(mesh.ObstacleCount(), 0);

    agent.isStopped = true;
    for (int frame = 0; frame < 120; ++frame) agent.Update(mesh, 1.0f / 60.0f);
    EXPECT_LT(Magnitude(agent.Velocity()), 1e-3f);
    // Stopping brakes the agent but does not drop its path.
    EXPECT_TRUE(agent.HasPath());
}

TEST_F(NavAgentTest, DestinationOffTheMeshIsRefused) {
    NavAgent agent;
    ASSERT_TRUE(agent.Warp(mesh, {1.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(agent.SetDestination(mesh, {40.0f, 0.0f, 30.0f}));
    EXPECT_FALSE(agent.HasPath());
    EXPECT_FALSE(agent.Warp(mesh, {40.0f, 0.0f, 30.0f}));
}

} // namespace
