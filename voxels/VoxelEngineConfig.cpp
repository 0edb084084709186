#include "voxels/VoxelEngineConfig.h"

#include <optional>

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
        state.values = data ? *data : VoxelEngineConfigData{};
    }
    return *state.values;
}

} // namespace VoxelEngine
