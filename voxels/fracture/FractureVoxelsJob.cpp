#include "voxels/fracture/FractureVoxelsJob.h"

#include <algorithm>

namespace VoxelEngine {

namespace {
constexpr int kDirections[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
constexpr int kSearchBudget = 12;
constexpr int kMissesBeforeRecentre = 6;
} // namespace

void FractureVoxelsJob::Execute() {
    if (!Voxels.IsCreated() || !Result) return;
    Break();
    if (CollapseHangingVoxels) Collapse();
}

void FractureVoxelsJob::MoveVoxelToCluster(const Int3& voxelPos) {
    int& cell = Voxels(voxelPos[0], voxelPos[1], voxelPos[2]);
    Result->Voxels.push_back({voxelPos, cell});
    cell = 0;
}

std::optional<Int3> FractureVoxelsJob::GetRandomNeighbourIndex(const Int3& voxelPos) {
    for (int attempt = 0; attempt < 6; ++attempt) {
        if (currentDirection >= 6) currentDirection = 0;
        const int* d = kDirections[currentDirection];
        const Int3 next{voxelPos[0] + d[0], voxelPos[1] + d[1], voxelPos[2] + d[2]};
        if (IsSolid(next[0], next[1], next[2])) return next;
        ++currentDirection;
    }
    return std::nullopt;
}

void FractureVoxelsJob::Break() {
    const uint32_t seed = static_cast<uint32_t>(Radius) + static_cast<uint32_t>(LocalPoint[0]) +
                          static_cast<uint32_t>(LocalPoint[1]) + static_cast<uint32_t>(LocalPoint[2]);
    FractureRandom random(seed);
    const long long r = Radius;
    const long long c[3] = {LocalPoint[0], LocalPoint[1], LocalPoint[2]};
    const long long size[3] = {Voxels.SizeX, Voxels.SizeY, Voxels.SizeZ};
    // Only the part of the cube inside the grid is walked; the order is the sphere's.
    long long lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
        lo[a] = std::max(-r, -c[a]);
        hi[a] = std::min(r, size[a] - 1 - c[a]);
        if (lo[a] > hi[a]) return;
    }
    for (long long dx = lo[0]; dx <= hi[0]; ++dx)
        for (long long dy = lo[1]; dy <= hi[1]; ++dy)
            for (long long dz = lo[2]; dz <= hi[2]; ++dz) {
                if (dx * dx + dy * dy + dz * dz > r * r) continue;
                const Int3 seedCell{static_cast<int>(c[0] + dx), static_cast<int>(c[1] + dy),
                                    static_cast<int>(c[2] + dz)};
                if (Voxels(seedCell[0], seedCell[1], seedCell[2]) == 0) continue;
                MoveVoxelToCluster(seedCell);
                int count = 1;
                const int fragmentSize = random.Range(MinSize, MaxSize);
                currentDirection = random.Range(0, 6);
                if (fragmentSize >= 2) {
                    Int3 centre = seedCell, last = seedCell;
                    int misses = 0, budget = kSearchBudget;
                    while (count < fragmentSize && budget > 0) {
                        if (misses >= kMissesBeforeRecentre) {
                            centre = last;
                            misses = 0;
                        }
                        --budget;
                        if (const auto found = GetRandomNeighbourIndex(centre)) {
                            MoveVoxelToCluster(*found);
                            ++count;
                            last = *found;
                            budget = kSearchBudget;
                        } else {
                            ++currentDirection;
                            ++misses;
                        }
                    }
                }
                Result->ClustersLengths.push_back(count);
            }
}

void FractureVoxelsJob::Collapse() {
    const auto cells = Voxels.NativeArray.AsSpan();
    IntergrityCheck.assign(cells.size(), 0);
    for (size_t i = 0; i < cells.size(); ++i) IntergrityCheck[i] = cells[i] != 0;
    IntegrityQueue.reserve(cells.size());
    for (int x = 0; x < Voxels.SizeX; ++x)
        for (int y = 0; y < Voxels.SizeY; ++y)
            for (int z = 0; z < Voxels.SizeZ; ++z) {
                if (!IntergrityCheck[static_cast<size_t>(Voxels.CoordToIndex(x, y, z))]) continue;
                bool isFixed = false;
                collapseClusterSize = 0;
                collapseClusterStartIndex = static_cast<int>(Result->Voxels.size());
                StartTrace(x, y, z, isFixed);
                const auto start = Result->Voxels.begin() + collapseClusterStartIndex;
                if (isFixed) {
                    Result->Voxels.erase(start, Result->Voxels.end());
                    continue;
                }
                for (auto it = start; it != Result->Voxels.end(); ++it)
                    Voxels(it->Position[0], it->Position[1], it->Position[2]) = 0;
                Result->ClustersLengths.push_back(collapseClusterSize);
            }
}

void FractureVoxelsJob::StartTrace(int i, int j, int k, bool& isFixed) {
    IntegrityQueue.clear();
    TryEnqueue(i, j, k);
    TraceWithStack(isFixed);
}

// A cell is unmarked when first queued, not when taken: it is then queued
// once, and still taken in the order of its first queueing, so the trace
// visits the cells in the same order as one that queues them again and again.
void FractureVoxelsJob::TryEnqueue(int i, int j, int k) {
    if (!Voxels.IsCoordsValid(i, j, k)) return;
    uint8_t& mark = IntergrityCheck[static_cast<size_t>(Voxels.CoordToIndex(i, j, k))];
    if (!mark) return;
    mark = 0;
    IntegrityQueue.push_back({i, j, k});
}

void FractureVoxelsJob::TraceWithStack(bool& isFixed) {
    // The 26 neighbours in the order of the offsets -1, 0, +1 on x, then y, then z.
    int steps[26][3];
    int flat[26];
    int n = 0;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dz = -1; dz <= 1; ++dz) {
                if (dx == 0 && dy == 0 && dz == 0) continue;
                steps[n][0] = dx;
                steps[n][1] = dy;
                steps[n][2] = dz;
                flat[n++] = dx + Voxels.SizeX * (dy + Voxels.SizeY * dz);
            }
    for (size_t head = 0; head < IntegrityQueue.size(); ++head) {
        const Int3 cell = IntegrityQueue[head];
        if (cell[1] == 0) isFixed = true;
        if (!isFixed) {
            Result->Voxels.push_back({cell, Voxels(cell[0], cell[1], cell[2])});
            ++collapseClusterSize;
        }
        const bool inside = cell[0] > 0 && cell[1] > 0 && cell[2] > 0 && cell[0] < Voxels.SizeX - 1 &&
                            cell[1] < Voxels.SizeY - 1 && cell[2] < Voxels.SizeZ - 1;
        if (!inside) {
            for (const auto& d : steps) TryEnqueue(cell[0] + d[0], cell[1] + d[1], cell[2] + d[2]);
            continue;
        }
        // Away from the border every neighbour is in the grid: no bounds tests.
        const int base = Voxels.CoordToIndex(cell[0], cell[1], cell[2]);
        for (int i = 0; i < 26; ++i) {
            const int neighbour = base + flat[i];
            uint8_t& mark = IntergrityCheck[static_cast<size_t>(neighbour)];
            if (!mark) continue;
            mark = 0;
            IntegrityQueue.push_back({cell[0] + steps[i][0], cell[1] + steps[i][1], cell[2] + steps[i][2]});
        }
    }
}

} // namespace VoxelEngine
