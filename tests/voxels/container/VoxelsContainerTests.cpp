#include "voxels/container/VoxelsContainer.h"

#include "host/log/Log.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"
#include "voxels/VoxelEngineConfig.h"
#include "voxels/grid/NativeArray3dSerializer.h"
#include "voxels/grid/Utilities.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

using namespace VoxelEngine;

namespace {

NativeArray3d<int> Block(int sx, int sy, int sz) {
    NativeArray3d<int> grid(sx, sy, sz);
    for (int& c : grid.NativeArray.AsSpan()) c = Utilities::MakeCell(90, 90, 200);
    return grid;
}

class VoxelsContainerTest : public testing::Test {
protected:
    // Declared first so it outlives the scene: queued jobs run only when the
    // test pumps them, which makes every frame's outcome deterministic.
    Host::JobSystem jobs{0};
    Host::Engine engine;
    std::map<std::string, std::string, std::less<>> files;

    void SetUp() override {
        engine.Tasks().SetRethrow(false);
        VoxelAssets::SetReader([this](std::string_view path) -> std::optional<std::string> {
            auto it = files.find(path);
            if (it == files.end()) return std::nullopt;
            return it->second;
        });
        VoxelEngineConfig::SetLoader(nullptr);
        NativeArray3d<int> block = Block(2, 3, 4);
        AddFile("Voxels/Block.bytes", NativeArray3dSerializer::Serialize(block, true));
    }
    void TearDown() override {
        engine.Shutdown();
        VoxelAssets::SetReader(nullptr);
        VoxelEngineConfig::SetLoader(nullptr);
    }
    void AddFile(const std::string& path, const std::vector<uint8_t>& bytes) {
        files[path] = std::string(bytes.begin(), bytes.end());
    }
    VoxelsContainer& Make(const std::string& asset, bool withCollider = true, bool bake = false) {
        Host::SceneObject& object = engine.GetScene().CreateObject("Crate");
        object.AddBehaviour<Host::MeshRenderer>();
        if (withCollider) object.AddBehaviour<Host::MeshCollider>();
        auto& container = object.AddBehaviour<VoxelsContainer>();
        container.Asset.path = asset;
        container.useBakeJob = bake;
        container.SetJobSystem(jobs);
        return container;
    }
    // Enough frames for a build to be applied and its collider assigned.
    void Settle() { Frames(4); }
    void Frames(int count, double delta = 1.0 / 60.0) {
        for (int i = 0; i < count; ++i) {
            jobs.RunQueued();
            engine.RunFrame(delta);
        }
    }
};

} // namespace

TEST_F(VoxelsContainerTest, LoadsMeshesOnAWorkerAndGetsItsCollider) {
    for (bool bake : {false, true}) {
        SCOPED_TRACE(bake ? "baked on a worker" : "baked on assignment");
        VoxelsContainer& container = Make("Voxels/Block.bytes", true, bake);
        Frames(1); // Start: the grid is read at once, the mesh job is queued
        EXPECT_TRUE(container.Data.IsCreated());
        EXPECT_EQ(container.VoxelsCount(), 24);
        EXPECT_FALSE(container.IsInitialized());
        EXPECT_EQ(container.MeshRenderer()->mesh, nullptr);
        // The job runs before the next frame; the build routine and then
        // the start routine pick it up in the following routine steps.
        int frames = 0;
        while (!container.IsInitialized() && frames < 5) {
            Frames(1);
            ++frames;
        }
        ASSERT_TRUE(container.IsInitialized());
        EXPECT_LE(frames, 3);
        auto mesh = container.MeshRenderer()->mesh;
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->indices.size(), 36u);                   // one quad per side of the block
        EXPECT_EQ(mesh->normals.size(), mesh->vertices.size()); // plain mesher by default
        EXPECT_EQ(mesh->bounds.Max(), Host::Vector3(2, 3, 4));
        Host::MeshCollider* collider = container.MeshCollider();
        ASSERT_NE(collider, nullptr);
        ASSERT_NE(collider->GetMesh(), nullptr);
        EXPECT_EQ(collider->GetMesh()->TriangleCount(), 12);
        EXPECT_TRUE(collider->Enabled());
    }
}

TEST_F(VoxelsContainerTest, OptimizedMeshingFollowsTheEngineSettings) {
    VoxelEngineConfig::SetLoader([](std::string_view path) {
        EXPECT_EQ(path, "VoxelEngineConfig");
        auto data = std::make_shared<VoxelEngineConfigData>();
        data->UseOptimizedMeshGenerationAtRuntime = true;
        return data;
    });
    VoxelsContainer& container = Make("Voxels/Block.bytes");
    Settle();
    ASSERT_NE(container.DynamicMesh(), nullptr);
    EXPECT_TRUE(container.DynamicMesh()->normals.empty());
    EXPECT_EQ(container.DynamicMesh()->indices.size(), 36u);
}

TEST_F(VoxelsContainerTest, ABadOrMissingAssetLeavesTheObjectUninitialised) {
    std::vector<uint8_t> truncated = NativeArray3dSerializer::Serialize(Block(2, 2, 2), false);
    truncated.resize(truncated.size() - 10);
    AddFile("Voxels/Broken.bytes", truncated);
    for (const char* asset : {"Voxels/Broken.bytes", "Voxels/Missing.bytes", ""}) {
        SCOPED_TRACE(asset);
        Host::LogCapture log;
        VoxelsContainer& container = Make(asset);
        Frames(3);
        EXPECT_FALSE(container.IsInitialized());
        EXPECT_FALSE(container.Data.IsCreated());
        EXPECT_EQ(container.DynamicMesh(), nullptr);
        EXPECT_EQ(log.Count(Host::LogLevel::Error), 1) << log.Text();
    }
}

TEST_F(VoxelsContainerTest, CollapsesColliderUpdatesWithinTheCooldown) {
    VoxelsContainer& container = Make("Voxels/Block.bytes");
    Settle();
    Host::MeshCollider* collider = container.MeshCollider();
    ASSERT_NE(collider, nullptr);
    auto first = collider->GetMesh();

    container.Data(0, 0, 0) = 0;
    container.StartRoutine(container.RebuildMesh(false));
    Frames(2, 0.05); // 0.1 s later another change
    container.Data(1, 0, 0) = 0;
    container.StartRoutine(container.RebuildMesh(false));
    int assignments = 0;
    auto seen = collider->GetMesh();
    for (int frame = 0; frame < 12; ++frame) {
        Frames(1, 0.05);
        if (collider->GetMesh() != seen) {
            ++assignments;
            seen = collider->GetMesh();
        }
    }
    EXPECT_EQ(assignments, 1);
    EXPECT_NE(seen, first);
    EXPECT_EQ(seen->TriangleCount(), int(container.DynamicMesh()->indices.size() / 3));

    // A forced update during a pending one assigns at once and drops the pending one.
    container.Data(1, 1, 0) = 0;
    container.StartRoutine(container.RebuildMesh(false));
    Frames(1, 0.05);
    container.StartRoutine(container.RebuildMesh(true));
    Frames(2, 0.05); // built and assigned before the pending update's 0.2 s
    auto forced = collider->GetMesh();
    EXPECT_NE(forced, seen);
    Frames(8, 0.05);
    EXPECT_EQ(collider->GetMesh(), forced);
}

TEST_F(VoxelsContainerTest, AnEmptyMeshDisablesTheCollider) {
    VoxelsContainer& container = Make("Voxels/Block.bytes");
    Settle();
    for (int& c : container.Data.NativeArray.AsSpan()) c = 0;
    container.StartRoutine(container.RebuildMesh(true));
    Settle();
    EXPECT_TRUE(container.DynamicMesh()->vertices.empty());
    EXPECT_FALSE(container.MeshCollider()->Enabled());
}

TEST_F(VoxelsContainerTest, SwitchingTheColliderOffBeforeItIsFoundSkipsIt) {
    VoxelsContainer& container = Make("Voxels/Block.bytes");
    container.SetMeshColliderActive(false);
    Settle();
    ASSERT_TRUE(container.IsInitialized());
    EXPECT_TRUE(container.IsColliderDisabled());
    Host::MeshCollider* collider = container.Object().GetBehaviour<Host::MeshCollider>();
    EXPECT_EQ(collider->GetMesh(), nullptr);
}

TEST_F(VoxelsContainerTest, DestroyingDuringABuildAssignsNothing) {
    VoxelsContainer& container = Make("Voxels/Block.bytes");
    Host::MeshRenderer* renderer = container.MeshRenderer();
    Frames(1); // the build is queued, not run
    engine.GetScene().Destroy(container);
    engine.RunFrame(1.0 / 60.0); // the container goes at the end of this frame
    jobs.RunQueued();            // a job left behind still runs, on buffers it holds itself
    Frames(4);
    EXPECT_EQ(renderer->mesh, nullptr);
    EXPECT_EQ(engine.GetScene().FindObject("Crate")->GetBehaviour<VoxelsContainer>(), nullptr);
}

TEST_F(VoxelsContainerTest, InnerCellsAndCounts) {
    VoxelsContainer& container = Make("Voxels/Block.bytes");
    Frames(1);
    NativeArray3d<int>& data = container.Data;
    EXPECT_FALSE(container.IsVoxelInner(0, 1, 1)); // on the boundary, whatever it holds
    EXPECT_FALSE(container.IsVoxelInner(5, 5, 5));
    data.Dispose();
    data = Block(3, 3, 3);
    EXPECT_TRUE(container.IsVoxelInner(1, 1, 1));
    data(1, 1, 1) = 0; // the cell itself is not tested
    EXPECT_TRUE(container.IsVoxelInner(1, 1, 1));
    data(1, 2, 1) = 0;
    EXPECT_FALSE(container.IsVoxelInner(1, 1, 1));
    EXPECT_EQ(container.VoxelsCount(), 25);
    NativeArray3d<int> back = NativeArray3dSerializer::Deserialize(container.Serialize());
    EXPECT_EQ(back.ToArray(), data.ToArray());
    back.Dispose();
}

// The renderer gets the grid's solid core as occluder boxes (in cell units,
// like the mesh); while a rebuild runs they hold for the old cells and the
// new, and after it for the new.
TEST_F(VoxelsContainerTest, GivesTheRendererItsSolidCoreAsOccluders) {
    VoxelsContainer& container = Make("Voxels/Block.bytes");
    Settle();
    Host::MeshRenderer* renderer = container.MeshRenderer();
    ASSERT_EQ(renderer->occluderBoxes.size(), 1u);
    EXPECT_EQ(renderer->occluderBoxes[0].Min(), Host::Vector3(0, 0, 0));
    EXPECT_EQ(renderer->occluderBoxes[0].Max(), Host::Vector3(2, 3, 4));

    auto solidIn = [](const NativeArray3d<int>& grid, const Host::Bounds& box) {
        const Host::Vector3 lo = box.Min(), hi = box.Max();
        for (int z = int(lo.z); z < int(hi.z); ++z)
            for (int y = int(lo.y); y < int(hi.y); ++y)
                for (int x = int(lo.x); x < int(hi.x); ++x)
                    if (!grid.IsCoordsValid(x, y, z) || grid(x, y, z) == 0) return false;
        return true;
    };
    const NativeArray3d<int> before = container.Data.Copy(Allocator::Persistent);
    container.Data(1, 1, 1) = 0;
    container.StartRoutine(container.RebuildMesh(false));
    for (const Host::Bounds& box : renderer->occluderBoxes) {
        EXPECT_TRUE(solidIn(before, box));
        EXPECT_TRUE(solidIn(container.Data, box));
    }
    Settle();
    EXPECT_FALSE(renderer->occluderBoxes.empty());
    for (const Host::Bounds& box : renderer->occluderBoxes) EXPECT_TRUE(solidIn(container.Data, box));

    // Another mesh on the renderer: the boxes were for the own one.
    renderer->mesh = std::make_shared<Host::Mesh>();
    container.StartRoutine(container.RebuildMesh(false));
    EXPECT_TRUE(renderer->occluderBoxes.empty());
}

// A small asset whose mesh would not fit in memory (a 256 x 256 x 64
// checkerboard: some 60 KB zipped, 25 million triangles) is refused with an error
// naming it, and the object keeps no mesh; a demo car beside it meshes as
// ever. Both meshers, the collider baked on a worker and on assignment.
TEST_F(VoxelsContainerTest, AMeshOverTheBudgetIsRefusedAndTheObjectKeepsNone) {
    NativeArray3d<int> checkerboard(256, 256, 64);
    const int colour = Utilities::MakeCell(40, 200, 40);
    for (int z = 0; z < 64; ++z)
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                if ((x + y + z) % 2 == 0) checkerboard(x, y, z) = colour;
    const std::vector<uint8_t> bytes = NativeArray3dSerializer::Serialize(checkerboard, true);
    checkerboard.Dispose();
    EXPECT_LT(bytes.size(), 100u * 1024); // small: well within the reader's caps
    AddFile("Voxels/Checkerboard.bytes", bytes);
    std::ifstream car(KESTRINE_VOXEL_FIXTURES "/../../../content/Voxels/Cars/Sedan.bytes", std::ios::binary);
    ASSERT_TRUE(car);
    AddFile("Voxels/Sedan.bytes", {std::istreambuf_iterator<char>(car), {}});

    for (bool optimized : {false, true})
        for (bool bake : {false, true}) {
            SCOPED_TRACE(std::string(optimized ? "optimized" : "plain") + (bake ? ", baked on a worker" : ""));
            VoxelEngineConfig::SetLoader([optimized](std::string_view) {
                auto data = std::make_shared<VoxelEngineConfigData>();
                data->UseOptimizedMeshGenerationAtRuntime = optimized;
                return data;
            });
            Host::LogCapture log;
            VoxelsContainer& huge = Make("Voxels/Checkerboard.bytes", true, bake);
            VoxelsContainer& sedan = Make("Voxels/Sedan.bytes", true, bake);
            Settle();
            EXPECT_EQ(log.Count(Host::LogLevel::Error), 1) << log.Text();
            EXPECT_TRUE(log.Contains("Voxel asset \"Voxels/Checkerboard.bytes\" on \"Crate\": its mesh is over the "
                                     "budget of 200000 triangles; the object keeps no mesh"))
                << log.Text();
            EXPECT_EQ(huge.DynamicMesh(), nullptr);
            EXPECT_EQ(huge.MeshRenderer()->mesh, nullptr);
            EXPECT_FALSE(huge.MeshCollider()->Enabled());
            EXPECT_EQ(huge.MeshCollider()->GetMesh(), nullptr);
            ASSERT_NE(sedan.MeshRenderer()->mesh, nullptr);
            EXPECT_GT(sedan.MeshRenderer()->mesh->indices.size(), 0u);
            ASSERT_NE(sedan.MeshCollider()->GetMesh(), nullptr);
            EXPECT_TRUE(sedan.MeshCollider()->Enabled());
            engine.GetScene().Destroy(huge.Object());
            engine.GetScene().Destroy(sedan.Object());
            Frames(1);
        }
}

// A recovery goes back to the asset's grid: from the copy kept at start, into
// the same storage, with the asset file not read again (here it is gone);
// a container that kept nothing reads the asset as before.
TEST_F(VoxelsContainerTest, ReloadCopiesBackTheKeptAssetGridIntoTheSameStorage) {
    for (bool kept : {true, false}) {
        SCOPED_TRACE(kept ? "grid kept" : "nothing kept");
        AddFile("Voxels/Block.bytes", NativeArray3dSerializer::Serialize(Block(2, 3, 4), true));
        VoxelsContainer& container = Make("Voxels/Block.bytes");
        Settle();
        if (kept) container.KeepAssetGrid();
        const int* storage = container.Data.NativeArray.Data();
        for (int x = 0; x < 2; ++x) container.Data(x, 2, 3) = 0;
        container.StartRoutine(container.RebuildMesh(true));
        Settle();
        ASSERT_EQ(container.VoxelsCount(), 22);
        const size_t damagedIndices = container.MeshRenderer()->mesh->indices.size();

        if (kept)
            files.erase("Voxels/Block.bytes");
        else
            AddFile("Voxels/Block.bytes", NativeArray3dSerializer::Serialize(Block(1, 1, 1), true));
        container.StartRoutine(container.Reload());
        Settle();
        if (kept) {
            EXPECT_EQ(container.VoxelsCount(), 24);
            EXPECT_EQ(container.Data.NativeArray.Data(), storage) << "the grid was replaced";
            EXPECT_EQ(container.MeshRenderer()->mesh->indices.size(), 36u);
            EXPECT_NE(damagedIndices, 36u);
        } else {
            EXPECT_EQ(container.VoxelsCount(), 1) << "the asset was read again";
        }
        EXPECT_TRUE(container.MeshCollider()->Enabled());
        engine.GetScene().Destroy(container.Object());
        Frames(1);
    }
}

// Rebuilds of a grid of one size take the cells' copy and the mesh arrays
// from the build before: the two meshes' vertex arrays trade places, and no
// third one is made.
TEST_F(VoxelsContainerTest, RebuildsReuseTheStorageOfTheBuildBefore) {
    VoxelsContainer& container = Make("Voxels/Block.bytes", false);
    Settle();
    std::vector<const void*> arrays;
    for (int build = 0; build < 4; ++build) {
        container.Data(build % 2, 0, 0) = build % 2 ? Utilities::MakeCell(90, 90, 200) : 0;
        container.StartRoutine(container.RebuildMesh(false));
        Settle();
        arrays.push_back(container.MeshRenderer()->mesh->vertices.data());
    }
    EXPECT_EQ(arrays[2], arrays[0]);
    EXPECT_EQ(arrays[3], arrays[1]);
    EXPECT_NE(arrays[0], arrays[1]);
}
