// Whether two cluster grids touch: after a box test (gaps up to Epsilon pass),
// a surface cell of one must be face-adjacent to, or coincide with, a surface
// cell of the other (Manhattan distance of their places at most 1.01). A
// cell stands at its grid's local position plus its coordinates; rotation and
// scale are not considered.
//
// Execute answers from the surface cells of the first grid looked up in a
// dense index of the second grid's surface, so it is linear in the cells;
// ExecuteNaive compares every pair of surface cells and gives the same answer.
#pragma once

#include "host/math/Math.h"
#include "voxels/grid/NativeArray3d.h"

namespace VoxelEngine {

struct CheckClustersConnectionJob {
    static constexpr float Epsilon = 0.01f;
    static constexpr float MaxDistance = 1.01f;

    NativeArray3d<int> ChunkOneData;
    NativeArray3d<int> ChunkTwoData;
    Host::Vector3 ChunkOnePos{0.0f};
    Host::Vector3 ChunkTwoPos{0.0f};
    bool Result = false;

    void Execute();
    void ExecuteNaive();
    bool BoxesTouch() const;

    // All six face neighbours inside the grid and solid; border cells never are.
    static bool IsVoxelInner(const NativeArray3d<int>& voxels, int x, int y, int z);
};

} // namespace VoxelEngine
