/*
 * Checks the search for large solid boxes in a voxel grid, and the overlapping of two such box
 * lists. Small grids are built from a predicate, searched, and the boxes compared cell by cell
 * with the grid they came from. Expected sizes are exact only where the shape makes the largest
 * box plain.
 */
#include "voxels/meshing/SolidCore.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace VoxelEngine;

namespace {

// Builds a grid in which 0 is empty and every solid cell has the same value, 0x01020301, so cells
// differ only in being solid or not.
NativeArray3d<int> Grid(int sx, int sy, int sz, const std::function<bool(int, int, int)>& solid) {
    NativeArray3d<int> grid(sx, sy, sz);
    for (int z = 0; z < sz; ++z)
        for (int y = 0; y < sy; ++y)
            for (int x = 0; x < sx; ++x) grid(x, y, z) = solid(x, y, z) ? 0x010203 << 8 | 1 : 0;
    return grid;
}

// `max` is exclusive. A box reaching outside the grid fails, while one with no cells passes, so a
// size check has to go with it.
bool AllSolid(const NativeArray3d<int>& grid, const CellBox& box) {
    for (int z = box.min[2]; z < box.max[2]; ++z)
        for (int y = box.min[1]; y < box.max[1]; ++y)
            for (int x = box.min[0]; x < box.max[0]; ++x)
                if (!grid.IsCoordsValid(x, y, z) || grid(x, y, z) == 0) return false;
    return true;
}

int Volume(const CellBox& b) { return (b.max[0] - b.min[0]) * (b.max[1] - b.min[1]) * (b.max[2] - b.min[2]); }

TEST(SolidCore, BoxesAreSolidAndLarge) {
    struct Case {
        std::string name;
        NativeArray3d<int> grid;
        // 0 skips the size check, as for the noise, where no exact size is claimed.
        int largestVolume; // of the first box
        size_t boxes;      // at most
    };
    const int n = 16;
    auto shell = [n](int x, int y, int z) {
        return x == 0 || y == 0 || z == 0 || x == n - 1 || y == n - 1 || z == n - 1;
    };
    std::vector<Case> cases;
    // The volumes follow from the shapes: the block in empty space spans x 2 to 6, y 3 to 8 and z
    // 1 to 3, so 5 * 6 * 3 = 90 cells.
    cases.push_back({"solid block", Grid(8, 5, 6, [](int, int, int) { return true; }), 8 * 5 * 6, 1});
    cases.push_back(
        {"block in empty space",
         Grid(10, 10, 10, [](int x, int y, int z) { return x >= 2 && x < 7 && y >= 3 && y < 9 && z >= 1 && z < 4; }),
         5 * 6 * 3, 1});
    // A hollow shell: its walls (the first a whole side), not a column.
    cases.push_back({"hollow shell", Grid(n, n, n, shell), n * n, 4});
    // A wall with a window: the largest window-free part.
    cases.push_back({"wall with a window",
                     Grid(12, 12, 1, [](int x, int y, int) { return !(x >= 4 && x < 8 && y >= 4 && y < 8); }), 12 * 4,
                     4});
    // Noise: whatever comes back is solid.
    cases.push_back(
        {"noise", Grid(9, 7, 11, [](int x, int y, int z) { return (x * 7 + y * 13 + z * 5) % 4 != 0; }), 0, 4});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<CellBox> boxes = SolidCoreBoxes(c.grid);
        // Stops the test here, since front() below needs at least one box.
        ASSERT_FALSE(boxes.empty());
        EXPECT_LE(boxes.size(), c.boxes);
        for (const CellBox& b : boxes) EXPECT_TRUE(AllSolid(c.grid, b));
        if (c.largestVolume) {
            EXPECT_EQ(Volume(boxes.front()), c.largestVolume);
        }
    }
}

TEST(SolidCore, HollowShellGivesDistinctWalls) {
    const int n = 16;
    const auto grid = Grid(n, n, n, [n](int x, int y, int z) {
        return x == 0 || y == 0 || z == 0 || x == n - 1 || y == n - 1 || z == n - 1;
    });
    // The shell has six walls but only four boxes are asked for, so the limit must be reached
    // exactly. Boxes may overlap; they just must not be equal.
    const std::vector<CellBox> boxes = SolidCoreBoxes(grid, 4);
    EXPECT_EQ(boxes.size(), 4u);
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) EXPECT_FALSE(boxes[i] == boxes[j]);
}

TEST(SolidCore, EmptyOrMissingGridsGiveNone) {
    EXPECT_TRUE(SolidCoreBoxes(Grid(4, 4, 4, [](int, int, int) { return false; })).empty());
    EXPECT_TRUE(SolidCoreBoxes(NativeArray3d<int>()).empty());
    // A limit of 0 boxes gives none even for a solid grid.
    EXPECT_TRUE(SolidCoreBoxes(Grid(2, 2, 2, [](int, int, int) { return true; }), 0).empty());
    EXPECT_TRUE(SolidCoreBoxes(Grid(64, 64, 64, [](int, int, int) { return true; })).empty()); // too large to search
}

// The boxes solid under both an old and a new grid are their overlaps.
TEST(SolidCore, SolidInBothKeepsTheOverlaps) {
    const CellBox a{{0, 0, 0}, {4, 4, 4}}, b{{2, 1, 0}, {6, 3, 2}}, far{{10, 10, 10}, {12, 12, 12}};
    // Each axis takes the larger min and the smaller max: in x, 0 to 4 and 2 to 6 leave 2 to 4.
    EXPECT_EQ(SolidInBoth({a}, {b}), (std::vector<CellBox>{{{2, 1, 0}, {4, 3, 2}}}));
    EXPECT_TRUE(SolidInBoth({a}, {far}).empty());
    EXPECT_TRUE(SolidInBoth({}, {a}).empty());
    // Both a and far overlap themselves, but the limit of 1 keeps a, which comes first and is the
    // larger, 64 cells against 8.
    EXPECT_EQ(SolidInBoth({a, far}, {a, far}, 1), (std::vector<CellBox>{a}));
}

} // namespace
