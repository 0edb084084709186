/*
 * Turns a resource's text into bytes through one process-wide reader, which SetReader replaces and
 * Read calls.
 */
#include "voxels/grid/VoxelAssets.h"

namespace VoxelEngine {
namespace {
// The function-local static is built on first use, so SetReader does not depend on static
// initialization order.
VoxelAssets::Reader& CurrentReader() {
    static VoxelAssets::Reader reader;
    return reader;
}
} // namespace

void VoxelAssets::SetReader(Reader reader) { CurrentReader() = std::move(reader); }

std::optional<std::vector<uint8_t>> VoxelAssets::Read(std::string_view path) {
    if (!CurrentReader()) return std::nullopt;
    std::optional<std::string> text = CurrentReader()(path);
    if (!text) return std::nullopt;
    return std::vector<uint8_t>(text->begin(), text->end());
}

} // namespace VoxelEngine
