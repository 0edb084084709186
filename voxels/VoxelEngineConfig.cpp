/*
 * Holds one shared copy of the voxel settings, filled through the installed loader on the first
 * read and kept until SetLoader or Reset drops it.
 */
#include "voxels/VoxelEngineConfig.h"

#include "host/log/Log.h"

#include <optional>
#include <string>

namespace VoxelEngine {
namespace {
struct ConfigState {
    VoxelEngineConfig::Loader loader;
    std::optional<VoxelEngineConfigData> values;
};
ConfigState& State() {
    static ConfigState state;
    return state;
}
} // namespace

void VoxelEngineConfig::SetLoader(Loader loader) {
    State().loader = std::move(loader);
    State().values.reset();
}

void VoxelEngineConfig::Reset() { State().values.reset(); }

const VoxelEngineConfigData& VoxelEngineConfig::Values() {
    ConfigState& state = State();
    if (!state.values) {
        std::shared_ptr<const VoxelEngineConfigData> data;
        if (state.loader) data = state.loader(ConfigResourcePath);
        // Defaults are stored too when the loader or the asset is missing, so later reads do not
        // try the load again.
        state.values = data ? *data : VoxelEngineConfigData{};
        // MaxMeshTriangles() casts to size_t, where -1 would turn into a huge limit.
        if (state.values->MaxMeshTriangles <= 0) {
            Host::Log::Warning("\"" + std::string(ConfigResourcePath) + "\": MaxMeshTriangles must be above 0; using " +
                               std::to_string(VoxelEngineConfigData::DefaultMaxMeshTriangles));
            state.values->MaxMeshTriangles = VoxelEngineConfigData::DefaultMaxMeshTriangles;
        }
    }
    return *state.values;
}

} // namespace VoxelEngine
