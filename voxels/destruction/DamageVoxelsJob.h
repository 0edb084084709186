// The damage sphere: every solid cell within Radius cells of LocalPoint
// (offsets with dx² + dy² + dz² <= r², dx outermost, dz innermost) is listed
// and emptied. Written in place into the caller's grid.
#pragma once

#include "host/math/Math.h"
#include "voxels/destruction/SphereCells.h"
#include "voxels/grid/NativeArray3d.h"
#include "voxels/grid/VoxelData.h"

#include <vector>

namespace VoxelEngine {

struct DamageVoxelsJob {
    int Radius = 0;
    Int3 LocalPoint{0, 0, 0};
    NativeArray3d<int> Voxels;
    std::vector<VoxelData>* Result = nullptr;

    void Execute();
};

// The sphere's radius in cells: Radius over the object's x scale, rounded up.
int DamageCellRadius(float radius, float scaleX);
// A local point's cell: each coordinate truncated toward zero (-0.5 is cell 0).
Int3 TruncateToCell(const Host::Vector3& local);

} // namespace VoxelEngine
