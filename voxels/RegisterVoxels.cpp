#include "voxels/RegisterVoxels.h"

#include "host/content/BehaviourRegistry.h"
#include "host/content/Resources.h"
#include "voxels/VoxelAssets.h"
#include "voxels/VoxelEngineConfig.h"
#include "voxels/VoxelsContainer.h"

namespace VoxelEngine {

void RegisterVoxels(Host::BehaviourRegistry& registry, Host::Resources& resources) {
    registry.Register<VoxelsContainer>("VoxelsContainer");
    Host::Resources* content = &resources;
    VoxelAssets::SetReader([content](std::string_view path) { return content->ReadFile(path); });
    VoxelEngineConfig::SetLoader([content](std::string_view path) {
        return content->LoadConfig<VoxelEngineConfigData>(path);
    });
}

} // namespace VoxelEngine
