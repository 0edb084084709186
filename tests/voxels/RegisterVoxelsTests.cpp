/*
 * Registers the voxel behaviours over the real content folder, then loads one crate by a valid
 * path and one container by a path that leaves the folder. Queued jobs and engine frames are
 * pumped in turn until the crate is meshed, and the bad path must end in a log line and an
 * uninitialized container.
 */
#include "voxels/RegisterVoxels.h"

#include "host/content/Resources.h"
#include "host/log/Log.h"
#include "host/scene/Engine.h"
#include "voxels/VoxelEngineConfig.h"
#include "voxels/container/VoxelsContainer.h"

#include <gtest/gtest.h>

using namespace VoxelEngine;

// The demo content: settings and voxel assets reached through the content
// resources, and a container loading a demo asset by resource path.
TEST(RegisterVoxels, ReadsSettingsAndAssetsFromTheContent) {
    // No worker threads: queued jobs run when RunQueued is called, which keeps the frames below
    // repeatable.
    Host::JobSystem jobs(0);
    Host::Engine engine;
    Host::BehaviourRegistry registry;
    Host::Resources resources(engine.GetScene(), Host::ContentRoot(KESTRINE_CONTENT_DIR), registry);
    RegisterVoxels(registry, resources);
    ASSERT_NE(registry.Find("VoxelsContainer"), nullptr);
    EXPECT_TRUE(VoxelEngineConfig::UseOptimizedMeshGenerationAtRuntime());

    Host::SceneObject& object = engine.GetScene().CreateObject("Crate");
    object.AddBehaviour<Host::MeshRenderer>();
    auto& crate = object.AddBehaviour<VoxelsContainer>();
    crate.Asset.path = "Voxels/Props/Crate.bytes";
    crate.SetJobSystem(jobs);
    Host::SceneObject& outside = engine.GetScene().CreateObject("Outside");
    auto& escaping = outside.AddBehaviour<VoxelsContainer>();
    escaping.Asset.path = "../tests/voxels/fixtures/car-like-zip.bytes"; // refused: outside the content root
    {
        // The capture has to be open while the frames run, since that is when the refused path is
        // reported.
        Host::LogCapture log;
        for (int i = 0; i < 5; ++i) {
            jobs.RunQueued();
            engine.RunFrame(1.0 / 60.0);
        }
        EXPECT_TRUE(log.Contains("not found")) << log.Text();
    }
    EXPECT_TRUE(crate.IsInitialized());
    EXPECT_EQ(crate.Data.SizeX, 8);
    ASSERT_NE(crate.DynamicMesh(), nullptr);
    EXPECT_FALSE(crate.DynamicMesh()->indices.empty());
    EXPECT_TRUE(crate.DynamicMesh()->normals.empty()); // the optimized mesher, as the settings ask
    EXPECT_FALSE(escaping.IsInitialized());

    engine.Shutdown();
    // The reader and loader are static and would outlast the local resources, so they are cleared
    // before the next test.
    VoxelAssets::SetReader(nullptr);
    VoxelEngineConfig::SetLoader(nullptr);
}
