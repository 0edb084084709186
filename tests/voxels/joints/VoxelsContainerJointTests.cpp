/*
 * Builds a small scene and checks when a joint lets go: it breaks once the parent cluster it holds
 * on to collapses, and it stays whole when that cluster only loses a cell. Build sets up config,
 * clusters, connections and joint, then runs some frames. Each test acts on a cluster and runs
 * more frames before looking at the outcome.
 */
#include "voxels/joints/VoxelsContainerJoint.h"

#include "../VoxelSceneFixture.h"
#include "voxels/clusters/VoxelsClustersDestructionContainer.h"
#include "voxels/destruction/TypedHandle.h"

#include <memory>

using namespace VoxelEngine;
using VoxelEngine::Testing::SolidBlock;

namespace {

// A building of two fixed 2-cell clusters with an annex of one cluster on top
// of the first, held by one joint sphere where they meet.
class JointTest : public VoxelEngine::Testing::VoxelScene {
protected:
    DestructableVoxels* below = nullptr;
    DestructableVoxels* beside = nullptr;
    DestructableVoxels* annexCluster = nullptr;
    VoxelsContainerJoint* joint = nullptr;

    void Build(bool recheck) {
        auto settings = std::make_shared<VoxelEngineConfigData>();
        settings->RunJointsCheckTask = recheck;
        // The loader returns these same settings for whatever name is asked for.
        VoxelEngineConfig::SetLoader([settings](std::string_view) { return settings; });
        AddAsset("Voxels/Cube.bytes", SolidBlock(2, 2, 2));
        Host::SceneObject& building = engine.GetScene().CreateObject("Building");
        building.AddBehaviour<DestructableVoxelsRoot>();
        below = &MakeVoxels("Below", "Voxels/Cube.bytes", &building).AddBehaviour<DestructableVoxels>();
        Host::SceneObject& besideObject = MakeVoxels("Beside", "Voxels/Cube.bytes", &building);
        besideObject.GetTransform().SetLocalPosition({2, 0, 0});
        beside = &besideObject.AddBehaviour<DestructableVoxels>();
        auto& house = building.AddBehaviour<VoxelsClustersDestructionContainer>();
        house.connections = {{TypedHandle(*below), true, {TypedHandle(*beside)}},
                             {TypedHandle(*beside), true, {TypedHandle(*below)}}};

        // Stays inactive until its connections and its joint are filled in.
        Host::SceneObject& annex = engine.GetScene().CreateObject("Annex", &building, false);
        annex.GetTransform().SetLocalPosition({0, 2, 0});
        annexCluster = &MakeVoxels("Annex Cluster", "Voxels/Cube.bytes", &annex).AddBehaviour<DestructableVoxels>();
        auto& part = annex.AddBehaviour<VoxelsClustersDestructionContainer>();
        part.connections = {{TypedHandle(*annexCluster), false, {}}};
        joint = &annex.AddBehaviour<VoxelsContainerJoint>();
        // In the building's space the centre is (0, 2, 0) + (1, 0, 1) = (1, 2, 1), the middle of
        // Below's top face. Beside starts at x = 2, one unit away and out of the 0.5 reach, so
        // only one parent cluster is connected.
        joint->joints = {JointData{0.5f, {1, 0, 1}}};
        annex.SetActive(true);
        // At this threshold Below stays up after losing one of its eight cells, as the damage test
        // needs.
        for (DestructableVoxels* cluster : {below, beside, annexCluster}) cluster->SetCollapsePercentsThresh(100);
        Frames(6);
    }
};

} // namespace

TEST_F(JointTest, CollapsingTheParentClustersInTheSphereBringsThePartDown) {
    Build(false);
    ASSERT_TRUE(joint->IsInitialized());
    EXPECT_EQ(joint->ConnectedCount(), 1u);
    EXPECT_EQ(joint->SelfConnectedCount(), 1u);
    below->Collapse();
    Frames(2);
    EXPECT_TRUE(joint->IsBroken());
    EXPECT_TRUE(annexCluster->IsCollapsed());
    // Beside is fixed itself, so losing its neighbour does not bring it down.
    EXPECT_FALSE(beside->IsCollapsed());
}

TEST_F(JointTest, ADamagedButStandingParentKeepsTheJoint) {
    for (bool recheck : {false, true}) {
        SCOPED_TRACE(recheck ? "with the re-check" : "without the re-check");
        Build(recheck);
        std::vector<VoxelData> removed;
        below->Damage(BaseDamageData({0.2f, 0.2f, 0.2f}, 0.0f), removed); // one cell far from the sphere
        ASSERT_FALSE(below->IsCollapsed());
        // Gives the re-check time to run when it is enabled, so the joint has to hold through it
        // as well.
        Frames(90);
        EXPECT_FALSE(joint->IsBroken());
        EXPECT_FALSE(annexCluster->IsCollapsed());
        // Below's parent is the building, so this removes it with the annex under it before Build
        // makes the next one.
        engine.GetScene().Destroy(*below->Object().Parent());
        Frames(2);
    }
}
