// One cell removed from a voxel object, handed to the debris effect.
#pragma once

#include "host/math/Math.h"

#include <cstdint>

namespace VoxelEngine {

struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Color32&) const = default;
};

struct VoxelData {
    Host::Vector3 Position{0.0f}; // cell coordinates in the object's cell units
    Color32 Color;
};

} // namespace VoxelEngine
