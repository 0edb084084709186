#include "voxels/fracture/FractureVoxelsJob.h"

#include <algorithm>
#include <bit>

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
    ForEachSphereCell({Voxels.SizeX, Voxels.SizeY, Voxels.SizeZ}, LocalPoint, Radius, [&](int x, int y, int z) {
        const Int3 seedCell{x, y, z};
        if (Voxels(x, y, z) == 0) return;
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
    });
}

void FractureVoxelsJob::Collapse() {
    if (!MarkHangingCells()) {
        CollapseByTrace();
        return;
    }
    if (std::none_of(IntergrityCheck.begin(), IntergrityCheck.end(), [](uint8_t mark) { return mark != 0; })) return;
    IntegrityQueue.reserve(IntergrityCheck.size());
    TraceMarkedPieces();
}

void FractureVoxelsJob::CollapseByTrace() {
    const auto cells = Voxels.NativeArray.AsSpan();
    IntergrityCheck.assign(cells.size(), 0);
    for (size_t i = 0; i < cells.size(); ++i) IntergrityCheck[i] = cells[i] != 0;
    IntegrityQueue.reserve(cells.size());
    TraceMarkedPieces();
}

namespace {

// The cells of the runs of solid that hold a seed.
uint64_t FillRuns(uint64_t solid, uint64_t seeds) {
    uint64_t up = seeds & solid, down = up;
    uint64_t upPass = solid, downPass = solid;
    for (int shift = 1; shift < 64; shift *= 2) {
        up |= upPass & (up << shift);
        upPass &= upPass << shift;
        down |= downPass & (down >> shift);
        downPass &= downPass >> shift;
    }
    return up | down;
}

} // namespace

// A piece that reaches the bottom layer stays whole and leaves nothing in the
// result, so its cells need no trace: they are grown from the bottom layer a
// row of cells at a time (rows along x as bit masks, each row taking from the
// nine rows around it), and only the cells that are left, the hanging ones,
// stay marked for the trace. False when the rows are too wide for one mask or
// the growth has not settled in a few sweeps (a winding shape): the plain
// trace decides then.
bool FractureVoxelsJob::MarkHangingCells() {
    constexpr int kMaxSweeps = 8;
    const int sx = Voxels.SizeX, sy = Voxels.SizeY, sz = Voxels.SizeZ;
    if (sx > 64) return false;
    const auto cells = Voxels.NativeArray.AsSpan();
    const size_t rows = static_cast<size_t>(sy) * static_cast<size_t>(sz);
    std::vector<uint64_t> solid(rows, 0), fixed(rows, 0);
    for (size_t row = 0; row < rows; ++row) {
        const int* line = cells.data() + row * static_cast<size_t>(sx);
        uint64_t bits = 0;
        for (int x = 0; x < sx; ++x) bits |= static_cast<uint64_t>(line[x] != 0) << x;
        solid[row] = bits;
    }
    for (int z = 0; z < sz; ++z)
        fixed[static_cast<size_t>(sy) * static_cast<size_t>(z)] =
            solid[static_cast<size_t>(sy) * static_cast<size_t>(z)];
    auto grow = [&](int y, int z) {
        uint64_t near = 0;
        for (int nz = std::max(z - 1, 0); nz <= std::min(z + 1, sz - 1); ++nz)
            for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, sy - 1); ++ny)
                near |= fixed[static_cast<size_t>(ny) + static_cast<size_t>(sy) * static_cast<size_t>(nz)];
        const size_t row = static_cast<size_t>(y) + static_cast<size_t>(sy) * static_cast<size_t>(z);
        const uint64_t grown = FillRuns(solid[row], fixed[row] | near | (near << 1) | (near >> 1));
        if (grown == fixed[row]) return false;
        fixed[row] = grown;
        return true;
    };
    bool settled = false;
    for (int sweep = 0; sweep < kMaxSweeps && !settled; ++sweep) {
        bool changed = false;
        if (sweep % 2 == 0) {
            for (int z = 0; z < sz; ++z)
                for (int y = 0; y < sy; ++y) changed |= grow(y, z);
        } else {
            for (int z = sz - 1; z >= 0; --z)
                for (int y = sy - 1; y >= 0; --y) changed |= grow(y, z);
        }
        settled = !changed;
    }
    if (!settled) return false;
    IntergrityCheck.assign(cells.size(), 0);
    for (size_t row = 0; row < rows; ++row) {
        uint64_t hanging = solid[row] & ~fixed[row];
        while (hanging) {
            const int x = std::countr_zero(hanging);
            hanging &= hanging - 1;
            IntergrityCheck[row * static_cast<size_t>(sx) + static_cast<size_t>(x)] = 1;
        }
    }
    return true;
}

void FractureVoxelsJob::TraceMarkedPieces() {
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
