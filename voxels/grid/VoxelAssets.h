// Voxel assets by resource path ("Voxels/Car.bytes"), read through the
// content resources, which keep every path inside the content root. The
// composition root installs the reader; without one nothing can be read.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace VoxelEngine {

struct VoxelAsset; // tag of a voxel asset's resource reference

class VoxelAssets {
public:
    using Reader = std::function<std::optional<std::string>(std::string_view path)>;
    static void SetReader(Reader reader);
    // The file's bytes, or nothing when it is missing or refused.
    static std::optional<std::vector<uint8_t>> Read(std::string_view path);
};

} // namespace VoxelEngine
