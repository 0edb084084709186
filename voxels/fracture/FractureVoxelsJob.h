// The fracture cut: every solid cell of the sphere seeds a fragment that
// grows by a random walk over face neighbours, and (optionally) every piece
// that no longer reaches the grid's bottom layer falls as one more fragment.
// The walk's random numbers come from a 32-bit xorshift seeded by the hit,
// so the same hit always gives the same fragments. Writes the grid in place.
#pragma once

#include "voxels/destruction/SphereCells.h"
#include "voxels/grid/NativeArray3d.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace VoxelEngine {

struct FractureVoxelData {
    Int3 Position{0, 0, 0}; // cell in the source grid
    int Color = 0;          // the raw cell value
};

// Fragment i holds the ClustersLengths[i] cells of Voxels that follow those of fragment i - 1.
struct FractureData {
    std::vector<int> ClustersLengths;
    std::vector<FractureVoxelData> Voxels;
};

// Marsaglia's xorshift32 (13, 17, 5).
struct FractureRandom {
    uint32_t state = 0;
    explicit FractureRandom(uint32_t seed) : state(seed) { Next(); }
    void Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
    }
    // In [a, b): the current state scaled into the range, then one step on.
    int Range(int a, int b) {
        const uint64_t s = state;
        Next();
        const uint32_t span = static_cast<uint32_t>(b) - static_cast<uint32_t>(a);
        return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>((s * span) >> 32));
    }
};

struct FractureVoxelsJob {
    int Radius = 0;
    int MinSize = 3;
    int MaxSize = 10;
    bool CollapseHangingVoxels = true;
    Int3 LocalPoint{0, 0, 0};
    NativeArray3d<int> Voxels;
    FractureData* Result = nullptr;
    std::vector<Int3> IntegrityQueue; // the trace's work list, taken from the front
    std::vector<uint8_t> IntergrityCheck;
    int currentDirection = 0;
    int collapseClusterStartIndex = 0;
    int collapseClusterSize = 0;

    void Execute();
    void Break();
    void Collapse();
    // Collapse by tracing every piece, the ones that stay included; Collapse
    // takes this way when its row masks do not apply, with the same result.
    void CollapseByTrace();

private:
    bool MarkHangingCells();
    void TraceMarkedPieces();
    void MoveVoxelToCluster(const Int3& voxelPos);
    std::optional<Int3> GetRandomNeighbourIndex(const Int3& voxelPos);
    void StartTrace(int i, int j, int k, bool& isFixed);
    void TryEnqueue(int i, int j, int k);
    void TraceWithStack(bool& isFixed);
    bool IsSolid(int x, int y, int z) const { return Voxels.IsCoordsValid(x, y, z) && Voxels(x, y, z) != 0; }
};

} // namespace VoxelEngine
