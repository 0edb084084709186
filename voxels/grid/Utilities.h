// Cell colour helpers and the whole-grid mesh builders.
//
// Cell bits: 24-31 red, 16-23 green, 8-15 blue; 0-7 carry no colour (0-5 are
// the mesher's scratch flags). A cell is solid when its whole value is not 0.
#pragma once

#include "host/mesh/Mesh.h"
#include "voxels/grid/NativeArray3d.h"
#include "voxels/grid/VoxelData.h"

#include <cstdint>
#include <memory>

namespace VoxelEngine {

struct Utilities {
    // Largest vertex count for which a mesh keeps 16-bit indices.
    static constexpr int MaxMeshSizeUInt16 = 65535;

    static bool IsSameColor(int a, int b) {
        return a != 0 && b != 0 && (static_cast<uint32_t>(a) ^ static_cast<uint32_t>(b)) <= 255u;
    }
    static Color32 VoxelColor(int cell) {
        auto bits = static_cast<uint32_t>(cell);
        return {static_cast<uint8_t>(bits >> 24), static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 8),
                255};
    }
    // The cell value of a colour, low byte 0.
    static int MakeCell(uint8_t r, uint8_t g, uint8_t b) {
        return static_cast<int>((uint32_t{r} << 24) | (uint32_t{g} << 16) | (uint32_t{b} << 8));
    }

    // Synchronous builders on the calling thread. They mesh the grid itself
    // (its cells keep the scratch flags afterwards) into mesh, or a new mesh.
    static std::shared_ptr<Host::Mesh> GenerateMesh(const NativeArray3d<int>& grid, std::shared_ptr<Host::Mesh> mesh);
    static std::shared_ptr<Host::Mesh> GenerateOptimizedMesh(const NativeArray3d<int>& grid,
                                                             std::shared_ptr<Host::Mesh> mesh);
};

} // namespace VoxelEngine
