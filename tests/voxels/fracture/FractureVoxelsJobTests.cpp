/*
 * Runs the fracture job on hand-made and random grids and checks which cells it cuts out and how
 * it groups them. The result is one flat list of cells plus a list of fragment lengths, each
 * length covering the next run of cells, so the order of both matters. Cut fills in a job,
 * executes it and returns that result, while the cut cells vanish from the caller's grid. The
 * fixed expectations depend on the random sequence and on the order in which the walk visits
 * neighbours, so changing either one changes them.
 */
#include "voxels/fracture/FractureVoxelsJob.h"
#include "voxels/fracture/VoxelsFractureObject.h"
#include "voxels/grid/Utilities.h"

#include <gtest/gtest.h>

#include <climits>
#include <numeric>
#include <random>
#include <vector>

using namespace VoxelEngine;

namespace {

// The third colour component counts up so that neighbouring cells differ. It wraps after 256
// cells, but the other two components keep every cell solid.
NativeArray3d<int> Full(int sx, int sy, int sz) {
    NativeArray3d<int> grid(sx, sy, sz);
    int i = 0;
    for (int& c : grid.NativeArray.AsSpan()) c = Utilities::MakeCell(10, 20, static_cast<uint8_t>(i++));
    return grid;
}

// The grid is passed by value, yet the copy shares its storage, so callers see the cut cells as
// zero in their own grid. Pointing the job at a local result works because Execute finishes before
// the return.
FractureData Cut(NativeArray3d<int> grid, int radius, Int3 centre, int minSize, int maxSize, bool hanging) {
    FractureData result;
    FractureVoxelsJob job;
    job.Radius = radius;
    job.LocalPoint = centre;
    job.MinSize = minSize;
    job.MaxSize = maxSize;
    job.CollapseHangingVoxels = hanging;
    job.Voxels = grid;
    job.Result = &result;
    job.Execute();
    return result;
}

int Total(const FractureData& data) {
    return std::accumulate(data.ClustersLengths.begin(), data.ClustersLengths.end(), 0);
}

} // namespace

// The walk's random numbers: xorshift32 (13, 17, 5), the state advanced once
// from the seed, a draw scaled into [a, b) by a 64-bit product.
TEST(FractureRandom, GivesTheGoldenSequence) {
    // One advance turns seed 7 into 1892583. Times the span of 7 that is 13248081, far below 2^32,
    // so the high half of the product is 0 and the first draw is the low end, 3.
    FractureRandom sizes(7);
    std::vector<int> drawn;
    for (int i = 0; i < 6; ++i) drawn.push_back(sizes.Range(3, 10));
    EXPECT_EQ(drawn, (std::vector<int>{3, 3, 9, 8, 7, 6}));
    FractureRandom zero(0); // a zero seed stays zero: every draw is the low end
    for (int i = 0; i < 4; ++i) EXPECT_EQ(zero.Range(3, 10), 3);
    FractureRandom same(5);
    // An empty range gives its low end, which is what lets a cut use equal minimum and maximum
    // sizes.
    EXPECT_EQ(same.Range(4, 4), 4);
}

TEST(FractureJob, CutsTheGoldenFragments) {
    struct Case {
        const char* name;
        int radius;
        Int3 centre;
        int minSize, maxSize;
        std::vector<int> lengths;
    };
    // Fragments grow beyond the ball: radius 1 covers 7 cells, yet the first case cuts 3 + 6 + 9 +
    // 3 + 6 = 27. The upper size is exclusive, so no fragment there exceeds 9.
    const std::vector<Case> cases = {
        {"radius 1 in a 6-cube", 1, {3, 3, 3}, 3, 10, {3, 6, 9, 3, 6}},
        {"radius 2 at the floor", 2, {2, 1, 3}, 2, 5, {2, 3, 2, 4, 4, 2, 4, 4, 2, 3, 3, 4, 3, 4, 2, 2, 3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NativeArray3d<int> grid = Full(6, 6, 6);
        const FractureData data = Cut(grid, c.radius, c.centre, c.minSize, c.maxSize, false);
        EXPECT_EQ(data.ClustersLengths, c.lengths);
        // The lengths must add up to the flat list exactly, or splitting it into fragments would
        // run past its end or leave cells over.
        ASSERT_EQ(static_cast<int>(data.Voxels.size()), Total(data));
        for (const FractureVoxelData& cell : data.Voxels)
            EXPECT_EQ(grid(cell.Position[0], cell.Position[1], cell.Position[2]), 0) << "cut cells leave the grid";
    }
    // The first fragment of the first case: the seed, then +x... walks.
    NativeArray3d<int> grid = Full(6, 6, 6);
    const FractureData data = Cut(grid, 1, {3, 3, 3}, 3, 10, false);
    ASSERT_GE(data.Voxels.size(), 3u);
    // The seed is the ball's lowest cell in x. The third cell, (2, 4, 3), touches the seed by a
    // face but the second cell only by an edge, so the walk takes several neighbours of one cell
    // before it moves on.
    EXPECT_EQ(data.Voxels[0].Position, (Int3{2, 3, 3}));
    EXPECT_EQ(data.Voxels[1].Position, (Int3{3, 3, 3}));
    EXPECT_EQ(data.Voxels[2].Position, (Int3{2, 4, 3}));
}

TEST(FractureJob, EqualSizesAndLonelySeeds) {
    NativeArray3d<int> grid = Full(8, 8, 8);
    const FractureData equal = Cut(grid, 1, {4, 4, 4}, 4, 4, false);
    for (int length : equal.ClustersLengths) EXPECT_EQ(length, 4);

    NativeArray3d<int> lonely(5, 5, 5);
    lonely(2, 2, 2) = Utilities::MakeCell(1, 1, 1);
    // The minimum size is a target, not a promise: a seed without solid neighbours becomes a
    // fragment of 1 although at least 5 were asked for.
    const FractureData single = Cut(lonely, 1, {2, 2, 2}, 5, 9, false);
    EXPECT_EQ(single.ClustersLengths, (std::vector<int>{1}));
}

TEST(FractureJob, HangingPartsFallAsOneFragment) {
    // A post at x = 0 holding a shelf along x at y = 3; the hit cuts the post
    // just below the shelf.
    auto build = [] {
        NativeArray3d<int> grid(6, 5, 1);
        for (int y = 0; y < 5; ++y) grid(0, y, 0) = Utilities::MakeCell(1, 1, 1);
        for (int x = 1; x < 6; ++x) grid(x, 3, 0) = Utilities::MakeCell(2, 2, 2);
        return grid;
    };
    NativeArray3d<int> kept = build();
    // Sizes from 1 up to but not including 2 always draw 1, so with radius 0 the cut takes just
    // the hit cell.
    const FractureData floating = Cut(kept, 0, {0, 2, 0}, 1, 2, false);
    EXPECT_EQ(Total(floating), 1);
    EXPECT_NE(kept(5, 3, 0), 0) << "without the collapse the shelf floats";

    NativeArray3d<int> fallen = build();
    const FractureData falling = Cut(fallen, 0, {0, 2, 0}, 1, 2, true);
    ASSERT_EQ(falling.ClustersLengths.size(), 2u);
    // The hanging part comes after the cut's own fragment and ignores the maximum size: all 7
    // cells form a single fragment.
    EXPECT_EQ(falling.ClustersLengths[1], 7) << "the post's top two cells and the five-cell shelf";
    EXPECT_EQ(fallen(5, 3, 0), 0);
    EXPECT_NE(fallen(0, 1, 0), 0) << "a piece touching the floor stays";
}

// Collapse grows the pieces that stay from the bottom layer by row masks and
// traces only the hanging ones; the result must be the full trace's, cell
// for cell and in the same order, on sparse grids full of loose pieces,
// pieces that hold by a corner only, and rows as wide as one mask or wider.
TEST(FractureJob, CollapseGivesTheFullTracesResult) {
    struct Case {
        const char* name;
        int sx, sy, sz;
        double fill;
        bool cutInHalf; // an empty layer halfway up: everything above it hangs
        unsigned seed;
    };
    const Case cases[] = {
        {"sparse 16 cube", 16, 16, 16, 0.25, false, 1},
        {"dense 16 cube, cut", 16, 16, 16, 0.6, true, 2},
        {"half full 32 cube, cut", 32, 32, 32, 0.45, true, 3},
        {"rows of 64", 64, 6, 5, 0.3, false, 4},
        {"rows of 65, cut (trace only)", 65, 6, 5, 0.3, true, 5},
        {"thin rows", 1, 20, 20, 0.4, false, 6},
        {"tall and sparse", 8, 40, 8, 0.2, false, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(c.seed);
        std::bernoulli_distribution solid(c.fill);
        NativeArray3d<int> fast(c.sx, c.sy, c.sz), traced(c.sx, c.sy, c.sz);
        // Solid cells get running colours, so the colour comparison below can notice cells that
        // were swapped or listed in another order.
        int i = 0;
        for (int& cell : fast.NativeArray.AsSpan()) {
            cell = solid(random) ? Utilities::MakeCell(1, 2, static_cast<uint8_t>(++i)) : 0;
        }
        // Pieces connect only between adjacent layers, so one empty layer is enough: with a height
        // of 16, layer 8 is cleared and nothing in layers 9 to 15 can reach the floor.
        if (c.cutInHalf)
            for (int z = 0; z < c.sz; ++z)
                for (int x = 0; x < c.sx; ++x) fast(x, c.sy / 2, z) = 0;
        // The cells are copied one by one because assigning the grid would share its storage, and
        // each run clears the cells that fall.
        std::copy(fast.NativeArray.AsSpan().begin(), fast.NativeArray.AsSpan().end(),
                  traced.NativeArray.AsSpan().begin());
        FractureData byMasks, byTrace;
        FractureVoxelsJob a, b;
        a.Voxels = fast;
        a.Result = &byMasks;
        // Collapse is called without a cut before it, so every fragment in the result is a hanging
        // piece.
        a.Collapse();
        b.Voxels = traced;
        b.Result = &byTrace;
        b.CollapseByTrace();
        EXPECT_FALSE(byTrace.ClustersLengths.empty()) << "the case has hanging pieces";
        EXPECT_EQ(byMasks.ClustersLengths, byTrace.ClustersLengths);
        // This must stop the test on a mismatch, since the loop indexes both lists by the size of
        // the first.
        ASSERT_EQ(byMasks.Voxels.size(), byTrace.Voxels.size());
        for (size_t v = 0; v < byMasks.Voxels.size(); ++v) {
            EXPECT_EQ(byMasks.Voxels[v].Position, byTrace.Voxels[v].Position);
            EXPECT_EQ(byMasks.Voxels[v].Color, byTrace.Voxels[v].Color);
        }
        EXPECT_TRUE(std::equal(fast.NativeArray.AsSpan().begin(), fast.NativeArray.AsSpan().end(),
                               traced.NativeArray.AsSpan().begin()))
            << "the same cells are left";
        fast.Dispose();
        traced.Dispose();
    }
    // A cell held by a corner only, across rows, stays; one a cell further falls.
    struct Pair {
        Int3 second;
        bool stays;
    };
    // The cell at (0, 0, 0) lies on the bottom layer and anchors whatever touches it. (1, 1, 1)
    // does so by a corner; (2, 1, 1) is two cells away in x and (0, 2, 0) two in y, so each falls
    // as one fragment while the anchor stays.
    for (const Pair& p : {Pair{{1, 1, 1}, true}, Pair{{2, 1, 1}, false}, Pair{{0, 2, 0}, false}}) {
        NativeArray3d<int> grid(4, 4, 4);
        grid(0, 0, 0) = Utilities::MakeCell(1, 1, 1);
        grid(p.second[0], p.second[1], p.second[2]) = Utilities::MakeCell(2, 2, 2);
        FractureData result;
        FractureVoxelsJob job;
        job.Voxels = grid;
        job.Result = &result;
        job.Collapse();
        EXPECT_EQ(grid(p.second[0], p.second[1], p.second[2]) != 0, p.stays);
        EXPECT_EQ(result.ClustersLengths.size(), p.stays ? 0u : 1u);
        grid.Dispose();
    }
}

TEST(FractureSizes, LargeHitsEnlargeThemAndStepsThinFragments) {
    int minSize = 3, maxSize = 10;
    // Both sizes are changed in place by the ratio 6 / 4 = 1.5, so a second call builds on the
    // first: 3 becomes 4.5 and then 5, 5 becomes 7.5 and then 8. Halves go up; rounding them to
    // even would give 4 for the first.
    VoxelsFractureObject::EnlargeSizes(6, 4, minSize, maxSize);
    EXPECT_EQ(minSize, 5);
    EXPECT_EQ(maxSize, 15);
    VoxelsFractureObject::EnlargeSizes(6, 4, minSize, maxSize);
    EXPECT_EQ(minSize, 8);
    EXPECT_EQ(maxSize, 23);
    VoxelsFractureObject::EnlargeSizes(4, 4, minSize, maxSize); // not above the threshold
    EXPECT_EQ(maxSize, 23);
    // A thousandfold increase does not fit in an int, so the result has to stop at INT_MAX instead
    // of wrapping to a negative size.
    int huge = INT_MAX / 2, hugeMax = INT_MAX / 2;
    VoxelsFractureObject::EnlargeSizes(1000, 1, huge, hugeMax);
    EXPECT_EQ(hugeMax, INT_MAX);

    struct Case {
        int count, max, step;
    };
    // The step is the count over the maximum, rounded up: 10 / 4 is 2.5 and gives 3, and every
    // third of 10 fragments leaves 4. A maximum of 0 gives step 1, so it never becomes a divisor.
    for (const Case& c : {Case{10, 4, 3}, Case{5, 4, 2}, Case{4, 4, 1}, Case{50, 0, 1}})
        EXPECT_EQ(VoxelsFractureObject::FragmentStep(c.count, c.max), c.step) << c.count << " of " << c.max;
}
