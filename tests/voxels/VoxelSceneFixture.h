// A small voxel scene for the destruction tests: an engine with physics, a
// job pool without workers (jobs run when a frame pumps them, or when the
// code completes them) and voxel assets held in memory.
#pragma once

#include "host/physics/MeshCollider.h"
#include "host/physics/PhysicsScene.h"
#include "host/render/MeshRenderer.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"
#include "voxels/VoxelEngineConfig.h"
#include "voxels/container/VoxelsContainer.h"
#include "voxels/grid/NativeArray3dSerializer.h"
#include "voxels/grid/Utilities.h"
#include "voxels/grid/VoxelAssets.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace VoxelEngine::Testing {

inline NativeArray3d<int> SolidBlock(int sx, int sy, int sz) {
    NativeArray3d<int> grid(sx, sy, sz);
    for (int& c : grid.NativeArray.AsSpan()) c = Utilities::MakeCell(120, 110, 100);
    return grid;
}

class VoxelScene : public testing::Test {
protected:
    Host::JobSystem jobs{0};
    Host::Engine engine;
    Host::PhysicsScene physics{engine};
    std::map<std::string, std::string, std::less<>> files;

    void SetUp() override {
        engine.GetScene().SetRethrow(true);
        engine.Tasks().SetRethrow(true);
        // The scene's own pool (cluster checks, fragment meshes) answers as a headless run does.
        engine.GetScene().Jobs().SetLockstep(true);
        VoxelAssets::SetReader([this](std::string_view path) -> std::optional<std::string> {
            auto it = files.find(path);
            if (it == files.end()) return std::nullopt;
            return it->second;
        });
        VoxelEngineConfig::SetLoader(nullptr);
        VoxelEngineConfig::Reset();
    }
    void TearDown() override {
        engine.Shutdown();
        VoxelAssets::SetReader(nullptr);
        VoxelEngineConfig::Reset();
    }
    void AddAsset(const std::string& path, const NativeArray3d<int>& grid) {
        const std::vector<uint8_t> bytes = NativeArray3dSerializer::Serialize(grid, true);
        files[path] = std::string(bytes.begin(), bytes.end());
    }
    // An object with a renderer, a mesh collider and a container of the asset.
    Host::SceneObject& MakeVoxels(const std::string& name, const std::string& asset,
                                  Host::SceneObject* parent = nullptr) {
        Host::SceneObject& object = engine.GetScene().CreateObject(name, parent);
        object.AddBehaviour<Host::MeshRenderer>();
        object.AddBehaviour<Host::MeshCollider>();
        auto& container = object.AddBehaviour<VoxelsContainer>();
        container.Asset.path = asset;
        container.SetJobSystem(jobs);
        return object;
    }
    void Frames(int count, double delta = 1.0 / 60.0) {
        for (int i = 0; i < count; ++i) {
            jobs.RunQueued();
            engine.RunFrame(delta);
        }
    }
};

} // namespace VoxelEngine::Testing
