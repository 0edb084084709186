#include "voxels/RegisterVoxels.h"

#include "host/content/BehaviourRegistry.h"
#include "host/content/Resources.h"
#include "host/scene/Engine.h"
#include "voxels/VoxelEngineConfig.h"
#include "voxels/container/VoxelsContainer.h"
#include "voxels/grid/VoxelAssets.h"

#include <string>
#include <vector>

namespace VoxelEngine {

void RegisterVoxels(Host::BehaviourRegistry& registry, Host::Resources& resources) {
    registry.Register<VoxelsContainer>("VoxelsContainer");
    Host::Resources* content = &resources;
    VoxelAssets::SetReader([content](std::string_view path) { return content->ReadFile(path); });
    VoxelEngineConfig::SetLoader(
        [content](std::string_view path) { return content->LoadConfig<VoxelEngineConfigData>(path); });
}

void AddVoxelsSummary(Host::Engine& engine) {
    engine.AddSummaryProvider([&engine](std::vector<std::string>& lines) {
        int meshed = 0, all = 0;
        for (VoxelsContainer* container : engine.GetScene().FindAll<VoxelsContainer>(true)) {
            ++all;
            const auto& mesh = container->DynamicMesh();
            if (mesh && !mesh->indices.empty()) ++meshed;
        }
        lines.push_back("voxel objects: " + std::to_string(meshed) + " meshed of " + std::to_string(all));
    });
}

} // namespace VoxelEngine
