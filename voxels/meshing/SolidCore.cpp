/*
 * Finds a few big all-solid boxes in a voxel grid. A table of running sums answers whether a box
 * is all solid in constant time, which makes it cheap to grow boxes from many seed cells. The
 * grown boxes are ranked by surface, and a greedy pass keeps those that overlap little with the
 * ones already kept. SolidInBoth then combines the results of two grids by intersecting their
 * boxes pairwise.
 */
#include "voxels/meshing/SolidCore.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace VoxelEngine {
namespace {

// Solid counts of every box in O(1): sums over the cells below each corner.
class SolidSums {
public:
    // Each axis has one extra entry, so index 0 is a border of zeros and the first cells need no
    // special case. Overlapping sums are added and subtracted so that each cell counts once: in a
    // solid 2x1x1 grid, At(1,1,1) is 1 and At(2,1,1) is 1 + 1 = 2.
    explicit SolidSums(const NativeArray3d<int>& grid)
        : _x(grid.SizeX + 1), _y(grid.SizeY + 1), _sums(static_cast<size_t>(_x) * _y * (grid.SizeZ + 1), 0) {
        for (int z = 0; z < grid.SizeZ; ++z)
            for (int y = 0; y < grid.SizeY; ++y)
                for (int x = 0; x < grid.SizeX; ++x)
                    At(x + 1, y + 1, z + 1) = (grid(x, y, z) != 0 ? 1 : 0) + At(x, y + 1, z + 1) + At(x + 1, y, z + 1) +
                                              At(x + 1, y + 1, z) - At(x, y, z + 1) - At(x, y + 1, z) -
                                              At(x + 1, y, z) + At(x, y, z);
    }
    // Takes the sum up to the max corner and removes what lies below min on each axis. In that
    // 2x1x1 grid, the box of the second cell gives 2 - 1 = 1.
    int64_t Solid(const CellBox& b) const {
        const auto [x0, y0, z0] = b.min;
        const auto [x1, y1, z1] = b.max;
        return Get(x1, y1, z1) - Get(x0, y1, z1) - Get(x1, y0, z1) - Get(x1, y1, z0) + Get(x0, y0, z1) +
               Get(x0, y1, z0) + Get(x1, y0, z0) - Get(x0, y0, z0);
    }

private:
    int32_t& At(int x, int y, int z) { return _sums[(static_cast<size_t>(z) * _y + y) * _x + x]; }
    int64_t Get(int x, int y, int z) const { return _sums[(static_cast<size_t>(z) * _y + y) * _x + x]; }
    int _x, _y;
    std::vector<int32_t> _sums; // counts fit: grids stay far below 2^31 cells
};

// The cast widens the first factor, so the whole product is computed in 64 bits.
int64_t Volume(const CellBox& b) {
    return static_cast<int64_t>(b.max[0] - b.min[0]) * (b.max[1] - b.min[1]) * (b.max[2] - b.min[2]);
}

} // namespace

std::vector<CellBox> SolidCoreBoxes(const NativeArray3d<int>& grid, int maxBoxes) {
    if (!grid.IsCreated() || grid.SizeX <= 0 || grid.SizeY <= 0 || grid.SizeZ <= 0 || maxBoxes <= 0) return {};
    const int size[3] = {grid.SizeX, grid.SizeY, grid.SizeZ};
    const int64_t cells = static_cast<int64_t>(size[0]) * size[1] * size[2];
    constexpr int64_t kMaxCells = 1 << 17; // beyond (about 50^3), a rebuild would pay a millisecond or more here
    if (cells > kMaxCells) return {};
    const SolidSums sums(grid);
    // Seeds on a lattice of at most about kSeeds cells; each grows one layer
    // at a time, round the six sides, while the new layer is all solid.
    constexpr int64_t kSeeds = 4096;
    // The step is the cube root of cells per seed, rounded up. A 50x50x50 grid has 125000 cells,
    // about 30.5 per seed, so the step is 4 and seeds sit at 2, 6, ... 46, 12 on each axis. Grids
    // of up to 4096 cells use every cell.
    const int step = std::max(1, static_cast<int>(std::ceil(std::cbrt(static_cast<double>(cells) / kSeeds))));
    std::vector<std::pair<int64_t, CellBox>> grown;        // (score, box)
    std::vector<bool> covered(static_cast<size_t>(cells)); // cells of a grown box: seeds there grow it again, as a rule
    for (int z = step / 2; z < size[2]; z += step)
        for (int y = step / 2; y < size[1]; y += step)
            for (int x = step / 2; x < size[0]; x += step) {
                if (grid(x, y, z) == 0) continue;
                if (covered[static_cast<size_t>(grid.CoordToIndex(x, y, z))]) continue;
                CellBox box{{x, y, z}, {x + 1, y + 1, z + 1}};
                // Rounds repeat until none of the six sides can grow. One layer per side and round
                // keeps the box from running far along one axis before the others get a turn.
                for (bool grew = true; grew;) {
                    grew = false;
                    for (int axis = 0; axis < 3; ++axis)
                        for (bool high : {false, true}) {
                            // The layer is the slab one cell thick just outside one face. For a
                            // box with x from 3 to 5 (max excluded), the high layer is 5 to 6 and
                            // the low one 2 to 3.
                            CellBox layer = box;
                            if (high) {
                                if (box.max[axis] >= size[axis]) continue;
                                layer.min[axis] = box.max[axis];
                                layer.max[axis] = box.max[axis] + 1;
                            } else {
                                if (box.min[axis] <= 0) continue;
                                layer.max[axis] = box.min[axis];
                                layer.min[axis] = box.min[axis] - 1;
                            }
                            // Comparing the solid count with the volume shows whether the layer
                            // has a hole, without visiting its cells.
                            if (sums.Solid(layer) != Volume(layer)) continue;
                            if (high)
                                ++box.max[axis];
                            else
                                --box.min[axis];
                            grew = true;
                        }
                }
                // What a box hides, on the average over directions, goes with its surface.
                const int64_t sx = box.max[0] - box.min[0], sy = box.max[1] - box.min[1], sz = box.max[2] - box.min[2];
                // The score is half the surface area: a 4x3x2 box gives 12 + 6 + 8 = 26.
                grown.emplace_back(sx * sy + sy * sz + sz * sx, box);
                for (int cz = box.min[2]; cz < box.max[2]; ++cz)
                    for (int cy = box.min[1]; cy < box.max[1]; ++cy)
                        for (int cx = box.min[0]; cx < box.max[0]; ++cx)
                            covered[static_cast<size_t>(grid.CoordToIndex(cx, cy, cz))] = true;
            }
    // The largest first, each next one mostly outside those taken.
    std::stable_sort(grown.begin(), grown.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<CellBox> boxes;
    for (const auto& [score, box] : grown) {
        if (static_cast<int>(boxes.size()) >= maxBoxes) break;
        int64_t shared = 0;
        for (const CellBox& taken : boxes)
            if (const auto both = Intersect(box, taken)) shared += Volume(*both);
        // At most a quarter of the box may lie in boxes already taken: with 40 cells, 10 shared
        // pass and 11 do not. Overlaps are summed per taken box, so a cell inside two of them
        // counts twice.
        if (shared * 4 <= Volume(box)) boxes.push_back(box);
    }
    return boxes;
}

// Both sets must use the same cell coordinates. An overlap lies inside a box of each set, so it is
// solid in both grids. Ranking here is by volume, not surface, and a negative maxBoxes gives an
// empty result.
std::vector<CellBox> SolidInBoth(const std::vector<CellBox>& a, const std::vector<CellBox>& b, int maxBoxes) {
    std::vector<CellBox> both;
    for (const CellBox& x : a)
        for (const CellBox& y : b)
            if (const auto i = Intersect(x, y)) both.push_back(*i);
    std::stable_sort(both.begin(), both.end(),
                     [](const CellBox& x, const CellBox& y) { return Volume(x) > Volume(y); });
    if (static_cast<int>(both.size()) > maxBoxes) both.resize(static_cast<size_t>(std::max(maxBoxes, 0)));
    return both;
}

// Max is exclusive, so boxes that only touch do not overlap: 0 to 2 and 2 to 4 give min 2 and max
// 2, hence nothing.
std::optional<CellBox> Intersect(const CellBox& a, const CellBox& b) {
    CellBox out;
    for (int axis = 0; axis < 3; ++axis) {
        out.min[axis] = std::max(a.min[axis], b.min[axis]);
        out.max[axis] = std::min(a.max[axis], b.max[axis]);
        if (out.min[axis] >= out.max[axis]) return std::nullopt;
    }
    return out;
}

} // namespace VoxelEngine
