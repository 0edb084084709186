/*
 * Pins down three grid rules: a grid without storage can be disposed repeatedly, cells lie in x,
 * y, z order, and copied handles share storage until Copy is called. The last test covers the
 * colour helpers, for which the low byte of a cell is not part of the colour.
 */
#include "voxels/grid/NativeArray3d.h"
#include "voxels/grid/Utilities.h"

#include <gtest/gtest.h>

using namespace VoxelEngine;

TEST(NativeArray3d, DefaultGridHasNoStorage) {
    NativeArray3d<int> grid;
    EXPECT_EQ(grid.SizeX + grid.SizeY + grid.SizeZ, 0);
    EXPECT_FALSE(grid.IsCreated());
    grid.Dispose();
    grid.Dispose();
    EXPECT_FALSE(grid.IsCreated());
}

TEST(NativeArray3d, LayoutIsXThenYThenZ) {
    NativeArray3d<int> grid(2, 3, 4);
    // x + 2 * (y + 3 * z) = 1 + 2 * (2 + 9) = 23, the last of the 24 cells.
    EXPECT_EQ(grid.CoordToIndex(1, 2, 3), 23);
    grid(1, 2, 3) = 7;
    EXPECT_EQ(grid.ToArray()[23], 7);
    EXPECT_TRUE(grid.IsCoordsValid(1, 2, 3));
    for (auto [x, y, z] : {std::tuple{2, 0, 0}, {0, 3, 0}, {0, 0, 4}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}})
        EXPECT_FALSE(grid.IsCoordsValid(x, y, z));
    grid.Dispose();
}

TEST(NativeArray3d, CopiesShareStorageUntilDeepCopied) {
    NativeArray3d<int> grid(2, 2, 2);
    NativeArray3d<int> alias = grid;
    NativeArray3d<int> deep = grid.Copy(Allocator::TempJob);
    alias(1, 1, 1) = 9;
    EXPECT_EQ(grid(1, 1, 1), 9);
    EXPECT_EQ(deep(1, 1, 1), 0);
    grid.Dispose();
    // The other handle sees the storage gone instead of dangling.
    EXPECT_FALSE(alias.IsCreated());
    EXPECT_TRUE(deep.IsCreated());
    deep.Dispose();
}

TEST(VoxelUtilities, ColourTests) {
    int a = Utilities::MakeCell(10, 20, 30);
    EXPECT_TRUE(Utilities::IsSameColor(a, a | 0x7F));
    // 0x100 is the lowest bit of blue, so this turns 30 into 31.
    EXPECT_FALSE(Utilities::IsSameColor(a, a ^ 0x100));
    // An empty cell matches nothing, not even another empty cell.
    EXPECT_FALSE(Utilities::IsSameColor(0, 0));
    EXPECT_FALSE(Utilities::IsSameColor(a, 0));
    int cell = static_cast<int>((17u << 24) | (34u << 16) | (51u << 8) | 68u);
    EXPECT_EQ(Utilities::VoxelColor(cell), (Color32{17, 34, 51, 255}));
    EXPECT_EQ(Utilities::VoxelColor(-1), (Color32{255, 255, 255, 255}));
}
