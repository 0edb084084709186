/*
 * Checks how a voxel object loses cells to hits, collapses once the loss reaches a threshold and
 * is restored by a recovery. MakeProp registers a grid as an asset and puts an object on it;
 * frames must run before its counts are read, since the object initialises during them. Hit starts
 * the damage routine, runs frames for it and returns the removed cells, so a test can tie a loss
 * to the state and events that follow.
 */
#include "voxels/destruction/DestructableVoxels.h"

#include "../VoxelSceneFixture.h"
#include "host/physics/BoxCollider.h"
#include "host/physics/Rigidbody.h"

#include <memory>
#include <string>
#include <vector>

using namespace VoxelEngine;
using VoxelEngine::Testing::SolidBlock;

namespace {

class DestructableVoxelsTest : public VoxelEngine::Testing::VoxelScene {
protected:
    DestructableVoxels& MakeProp(const std::string& name, const NativeArray3d<int>& grid, bool physical = false) {
        AddAsset("Voxels/" + name + ".bytes", grid);
        Host::SceneObject& object = MakeVoxels(name, "Voxels/" + name + ".bytes");
        auto& voxels = object.AddBehaviour<DestructableVoxels>();
        voxels.makePhysicalOnCollapse = physical;
        return voxels;
    }
    // Runs a hit through the damage routine and the frames its mesh needs.
    std::vector<VoxelData> Hit(DestructableVoxels& voxels, Host::Vector3 point, float radius) {
        // The routine may still be running when StartRoutine returns, so the list is shared with
        // it and read only after the four frames.
        auto removed = std::make_shared<std::vector<VoxelData>>();
        voxels.StartRoutine(voxels.RunDamageJob(std::make_shared<BaseDamageData>(point, radius), removed));
        Frames(4);
        return *removed;
    }
};

} // namespace

// Half of 9 is 4.5, cut down to 4. The first hit takes 2 cells and leaves the object whole; the
// second brings the loss to 5 and collapses it.
TEST_F(DestructableVoxelsTest, CollapsesOnTheHitThatReachesTheThreshold) {
    DestructableVoxels& voxels = MakeProp("Row", SolidBlock(9, 1, 1)); // 9 cells, 50 %: threshold 4
    Frames(3);
    ASSERT_TRUE(voxels.IsInitialized());
    EXPECT_EQ(voxels.InitialVoxelsCount(), 9);
    EXPECT_EQ(voxels.DestructionVoxelsCountThresh(), 4);
    std::vector<std::string> events;
    voxels.Damaged.Subscribe([&](const DamageEventData&) { events.push_back("damaged"); });
    // The flag is read inside the handler, so "collapsed" in the list also shows that the state is
    // set before the event is raised.
    voxels.IntegrityChanged.Subscribe(
        [&](DestructableVoxels& v) { events.push_back(v.IsCollapsed() ? "collapsed" : "changed"); });

    EXPECT_EQ(Hit(voxels, {0.5f, 0.5f, 0.5f}, 1).size(), 2u); // cells 0 and 1
    EXPECT_EQ(voxels.VoxelsCount(), 7);
    EXPECT_FALSE(voxels.IsCollapsed());
    EXPECT_EQ(Hit(voxels, {3.2f, 0.5f, 0.5f}, 1).size(), 3u); // cells 2 to 4: a loss of 5
    EXPECT_TRUE(voxels.IsCollapsed());
    EXPECT_EQ(events, (std::vector<std::string>{"damaged", "changed", "damaged", "collapsed"}));

    events.clear();
    voxels.Collapse();
    EXPECT_EQ(Hit(voxels, {6.5f, 0.5f, 0.5f}, 0).size(), 1u) << "a collapsed object still loses cells";
    EXPECT_TRUE(events.empty()) << "but raises nothing";
}

TEST_F(DestructableVoxelsTest, ThresholdPercentsAreClamped) {
    DestructableVoxels& voxels = MakeProp("Cube", SolidBlock(2, 2, 2));
    Frames(3);
    struct Case {
        float written, stored;
        int threshold;
    };
    for (const Case& c : {Case{150, 100, 8}, Case{-5, 0, 0}, Case{50, 50, 4}}) {
        // The threshold follows each new percentage at once, from the 8 initial cells: 50 % gives
        // 4, 100 % gives 8.
        voxels.SetCollapsePercentsThresh(c.written);
        EXPECT_EQ(voxels.CollapsePercentsThresh(), c.stored);
        EXPECT_EQ(voxels.DestructionVoxelsCountThresh(), c.threshold);
    }
}

TEST_F(DestructableVoxelsTest, RecoverTakesAwayOnlyWhatTheCollapseAdded) {
    for (bool ownBody : {false, true}) {
        SCOPED_TRACE(ownBody ? "with the designer's body" : "without a body");
        DestructableVoxels& voxels = MakeProp(ownBody ? "Crate" : "Barrel", SolidBlock(2, 2, 2), true);
        voxels.interpolation = Host::RigidbodyInterpolation::Interpolate;
        if (ownBody) {
            auto& body = voxels.Object().AddBehaviour<Host::Rigidbody>();
            body.SetKinematic(true);
        }
        Frames(3);
        // The radius rounds up to 2 cells, and the farthest cell, (0, 0, 0), is about 1.73 from
        // the centre cell (1, 1, 1), so the hit empties the cube.
        Hit(voxels, {1, 1, 1}, 1.5f);
        ASSERT_TRUE(voxels.IsCollapsed());
        Host::Rigidbody* body = voxels.Object().GetBehaviour<Host::Rigidbody>();
        ASSERT_NE(body, nullptr);
        EXPECT_GT(body->Mass(), 0.0f) << "no cells left must not make a static body";
        // An added body moves smoothly and cheaply; the designer's keeps its own settings.
        EXPECT_EQ(body->Interpolation(),
                  ownBody ? Host::RigidbodyInterpolation::None : Host::RigidbodyInterpolation::Interpolate);
        EXPECT_EQ(body->SolverIterations(), ownBody ? 6 : Constants::DestructableSolverIterations);
        EXPECT_NE(voxels.Object().GetBehaviour<Host::BoxCollider>(), nullptr);

        voxels.Recover();
        Frames(4);
        EXPECT_FALSE(voxels.IsCollapsed());
        EXPECT_EQ(voxels.VoxelsCount(), 8);
        // Looked up again, because Recover removes a body that the collapse added and the earlier
        // pointer must not be used after that.
        EXPECT_EQ(voxels.Object().GetBehaviour<Host::Rigidbody>() != nullptr, ownBody);
        EXPECT_EQ(voxels.Object().GetBehaviour<Host::BoxCollider>(), nullptr);
    }
}
