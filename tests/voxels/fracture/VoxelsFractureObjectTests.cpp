/*
 * Checks how a solid 8x8x8 wall breaks: the voxels lost must match the hit's tally, fragments must
 * turn up in the scene, and a recover must bring back both the grid and the fracture sizes. Each
 * test makes its own wall through the fixture. A hit is queued and its cut runs as a job, so a few
 * frames pass before results are read.
 */
#include "voxels/fracture/VoxelsFractureObject.h"

#include "../VoxelSceneFixture.h"
#include "voxels/fracture/DynamicVoxelsObject.h"

#include <memory>

using namespace VoxelEngine;
using VoxelEngine::Testing::SolidBlock;

namespace {

class FractureObjectTest : public VoxelEngine::Testing::VoxelScene {
protected:
    VoxelsFractureObject& MakeWall() {
        AddAsset("Voxels/Wall.bytes", SolidBlock(8, 8, 8));
        auto& fracture = MakeVoxels("Wall", "Voxels/Wall.bytes").AddBehaviour<VoxelsFractureObject>();
        Frames(3);
        return fracture;
    }
    // The true argument counts inactive fragments too, so one that has been switched off still
    // matches the tally.
    int Fragments() { return static_cast<int>(engine.GetScene().FindAll<DefaultDynamicVoxelsObject>(true).size()); }
};

} // namespace

TEST_F(FractureObjectTest, AHitCutsFragmentsThatFlyOff) {
    VoxelsFractureObject& wall = MakeWall();
    ASSERT_EQ(wall.InitialVoxelsCount(), 512);
    wall.Hit({4, 4, 4}, 1, {0, 0, 50});
    Frames(4);
    EXPECT_GT(Fragments(), 0);
    EXPECT_EQ(wall.Tally().fragments, Fragments());
    EXPECT_EQ(wall.VoxelsCount(), 512 - wall.Tally().cellsRemoved);
    EXPECT_EQ(wall.VoxelsCount(), wall.Container()->VoxelsCount());
}

// The cut writes the grid on a worker; a recover or a destroy in the
// meantime must wait for it before the grid is freed (the sanitizer build
// catches the other way).
TEST_F(FractureObjectTest, RecoverAndDestroyWaitForARunningCut) {
    VoxelsFractureObject& wall = MakeWall();
    wall.Hit({4, 4, 4}, 3, {0, 0, 50}); // queued: the pool runs it only when asked
    wall.Recover();
    Frames(4);
    EXPECT_EQ(wall.Container()->VoxelsCount(), 512) << "the reload comes after the cut";

    wall.Hit({2, 2, 2}, 3, {0, 0, 50});
    engine.GetScene().Destroy(wall.Object());
    Frames(3);
    EXPECT_TRUE(engine.GetScene().FindAll<VoxelsFractureObject>(true).empty());
}

TEST_F(FractureObjectTest, RecoverRestoresTheDesignersSizes) {
    auto settings = std::make_shared<VoxelEngineConfigData>();
    settings->IncreaseFractureSizeRadiusThreshold = 2;
    VoxelEngineConfig::SetLoader([settings](std::string_view) { return settings; });
    VoxelsFractureObject& wall = MakeWall();
    // The radius of 4 is above the threshold of 2 set in the config, so both sizes double, from 3
    // to 6 and from 10 to 20, until the recover puts them back.
    wall.Hit({4, 4, 4}, 4, {});
    Frames(4);
    EXPECT_EQ(wall.minFractureSize, 6);
    EXPECT_EQ(wall.maxFractureSize, 20);
    wall.Recover();
    Frames(4);
    EXPECT_EQ(wall.minFractureSize, 3);
    EXPECT_EQ(wall.maxFractureSize, 10);
}
