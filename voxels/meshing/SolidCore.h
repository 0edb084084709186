// Large boxes of cells that are all solid (non-zero): the parts of a voxel
// object known to hide what lies behind them, for occlusion culling. Not the
// largest such boxes, only cheap, good ones.
#pragma once

#include "voxels/grid/NativeArray3d.h"

#include <array>
#include <optional>
#include <vector>

namespace VoxelEngine {

struct CellBox {
    std::array<int, 3> min{}; // first cell
    std::array<int, 3> max{}; // one past the last cell
    bool operator==(const CellBox&) const = default;
};

// Boxes grown from solid seed cells while every added layer is solid: up to
// maxBoxes of them, the largest surface first (what a box hides goes with
// it), each mostly outside the ones before. None for a grid without solid
// cells, or one too large to search on the main thread (above 2^17 cells).
std::vector<CellBox> SolidCoreBoxes(const NativeArray3d<int>& grid, int maxBoxes = 4);

// The cells in both boxes; none when they do not overlap.
std::optional<CellBox> Intersect(const CellBox& a, const CellBox& b);

// Boxes solid under both sets' grids: the overlaps of a box of each, the
// largest first, at most maxBoxes.
std::vector<CellBox> SolidInBoth(const std::vector<CellBox>& a, const std::vector<CellBox>& b, int maxBoxes = 4);

} // namespace VoxelEngine
