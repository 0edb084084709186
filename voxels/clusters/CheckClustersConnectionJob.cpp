/*
 * Decides whether two voxel grids, each placed by an offset, have surface cells that meet face to
 * face or overlap. Both entry points clear Result first, leave it false when a grid has no data or
 * the boxes lie apart, and set it true at the first pair of surface cells that is close enough.
 * They share the same box test, surface test and distance formula, which keeps their answers
 * equal. The answer is left in Result, so it must be read after the call has finished.
 */
#include "voxels/clusters/CheckClustersConnectionJob.h"

#include <cmath>
#include <vector>

namespace VoxelEngine {

// Looks only at the neighbours, never at the cell itself, so callers test the cell for solidity
// first.
bool CheckClustersConnectionJob::IsVoxelInner(const NativeArray3d<int>& voxels, int x, int y, int z) {
    static constexpr int sides[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const auto& s : sides) {
        const int nx = x + s[0], ny = y + s[1], nz = z + s[2];
        if (!voxels.IsCoordsValid(nx, ny, nz) || voxels(nx, ny, nz) == 0) return false;
    }
    return true;
}

// On each axis the size of the lower box is subtracted from the offset, so the sign of d picks
// which size counts. With a first grid 4 wide, an offset of 4 gives gap 0 and passes, while 5
// gives gap 1 and fails. Overlapping boxes give a negative gap and pass.
bool CheckClustersConnectionJob::BoxesTouch() const {
    const float one[3] = {static_cast<float>(ChunkOneData.SizeX), static_cast<float>(ChunkOneData.SizeY),
                          static_cast<float>(ChunkOneData.SizeZ)};
    const float two[3] = {static_cast<float>(ChunkTwoData.SizeX), static_cast<float>(ChunkTwoData.SizeY),
                          static_cast<float>(ChunkTwoData.SizeZ)};
    for (int a = 0; a < 3; ++a) {
        const float d = ChunkTwoPos[a] - ChunkOnePos[a];
        const float gap = d > 0 ? d - one[a] : std::fabs(d) - two[a];
        if (gap > Epsilon) return false;
    }
    return true;
}

void CheckClustersConnectionJob::ExecuteNaive() {
    Result = false;
    if (!ChunkOneData.IsCreated() || !ChunkTwoData.IsCreated() || !BoxesTouch()) return;
    const NativeArray3d<int>& a = ChunkOneData;
    const NativeArray3d<int>& b = ChunkTwoData;
    for (int i = 0; i < a.SizeX; ++i)
        for (int j = 0; j < a.SizeY; ++j)
            for (int k = 0; k < a.SizeZ; ++k) {
                if (a(i, j, k) == 0 || IsVoxelInner(a, i, j, k)) continue;
                for (int l = 0; l < b.SizeX; ++l)
                    for (int m = 0; m < b.SizeY; ++m)
                        for (int n = 0; n < b.SizeZ; ++n) {
                            if (b(l, m, n) == 0 || IsVoxelInner(b, l, m, n)) continue;
                            const float distance = std::fabs(ChunkOnePos.x + i - (ChunkTwoPos.x + l)) +
                                                   std::fabs(ChunkOnePos.y + j - (ChunkTwoPos.y + m)) +
                                                   std::fabs(ChunkOnePos.z + k - (ChunkTwoPos.z + n));
                            if (distance <= MaxDistance) {
                                Result = true;
                                return;
                            }
                        }
            }
}

void CheckClustersConnectionJob::Execute() {
    Result = false;
    if (!ChunkOneData.IsCreated() || !ChunkTwoData.IsCreated() || !BoxesTouch()) return;
    const NativeArray3d<int>& a = ChunkOneData;
    const NativeArray3d<int>& b = ChunkTwoData;
    // The second grid's surface, indexed by its own cells.
    std::vector<uint8_t> surface(static_cast<size_t>(b.SizeX) * b.SizeY * b.SizeZ, 0);
    // Computed once per cell here, so the six neighbour lookups are not repeated for every
    // candidate pair below.
    for (int l = 0; l < b.SizeX; ++l)
        for (int m = 0; m < b.SizeY; ++m)
            for (int n = 0; n < b.SizeZ; ++n)
                surface[static_cast<size_t>(b.CoordToIndex(l, m, n))] = b(l, m, n) != 0 && !IsVoxelInner(b, l, m, n);
    const Host::Vector3 d = ChunkTwoPos - ChunkOnePos;
    const int sizeB[3] = {b.SizeX, b.SizeY, b.SizeZ};
    for (int i = 0; i < a.SizeX; ++i)
        for (int j = 0; j < a.SizeY; ++j)
            for (int k = 0; k < a.SizeZ; ++k) {
                if (a(i, j, k) == 0 || IsVoxelInner(a, i, j, k)) continue;
                // A partner lies within MaxDistance on every axis: at most three cells each
                // (widened a little against rounding; the exact test follows).
                const int cell[3] = {i, j, k};
                int lo[3], hi[3];
                bool any = true;
                for (int axis = 0; axis < 3 && any; ++axis) {
                    // The first grid's cell expressed in the second grid's coordinates. For cell 3
                    // and an offset of 4 this is -1: lo becomes max(0, -2) = 0 and hi becomes
                    // floor(0.011) = 0, so only cell 0 is tried.
                    const float at = static_cast<float>(cell[axis]) - d[axis];
                    lo[axis] = std::max(0, static_cast<int>(std::ceil(at - MaxDistance - 0.001f)));
                    hi[axis] = std::min(sizeB[axis] - 1, static_cast<int>(std::floor(at + MaxDistance + 0.001f)));
                    // An empty range ends the axis loop early and leaves the later lo and hi
                    // unset, so the skip below must come before they are read.
                    any = lo[axis] <= hi[axis];
                }
                if (!any) continue;
                for (int l = lo[0]; l <= hi[0]; ++l)
                    for (int m = lo[1]; m <= hi[1]; ++m)
                        for (int n = lo[2]; n <= hi[2]; ++n) {
                            if (!surface[static_cast<size_t>(b.CoordToIndex(l, m, n))]) continue;
                            // The window is a cube and also holds diagonal cells; those are 2 or
                            // more away when the grids are aligned, and this sum rejects them.
                            const float distance = std::fabs(ChunkOnePos.x + i - (ChunkTwoPos.x + l)) +
                                                   std::fabs(ChunkOnePos.y + j - (ChunkTwoPos.y + m)) +
                                                   std::fabs(ChunkOnePos.z + k - (ChunkTwoPos.z + n));
                            if (distance <= MaxDistance) {
                                Result = true;
                                return;
                            }
                        }
            }
}

} // namespace VoxelEngine
