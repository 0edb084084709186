/*
 * Checks whether two voxel grids at given positions count as connected. Each job is run twice, by
 * the surface index and by the plain pairwise test, and the two answers must match. A table of
 * hand-made cases also fixes the expected answer, while random grids check the agreement alone.
 */
#include "voxels/clusters/CheckClustersConnectionJob.h"
#include "voxels/grid/Utilities.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace VoxelEngine;

namespace {

NativeArray3d<int> Block(int sx, int sy, int sz) {
    NativeArray3d<int> grid(sx, sy, sz);
    for (int& c : grid.NativeArray.AsSpan()) c = Utilities::MakeCell(5, 5, 5);
    return grid;
}

NativeArray3d<int> OneCell(int sx, int sy, int sz, int x, int y, int z) {
    NativeArray3d<int> grid(sx, sy, sz);
    grid(x, y, z) = Utilities::MakeCell(5, 5, 5);
    return grid;
}

// The copy is made before either run, so both start from the same input. A mismatch is reported
// without ending the test, and the indexed answer is returned.
bool Both(CheckClustersConnectionJob job) {
    CheckClustersConnectionJob naive = job;
    job.Execute();
    naive.ExecuteNaive();
    EXPECT_EQ(job.Result, naive.Result) << "the surface index and the pairwise test must agree";
    return job.Result;
}

} // namespace

TEST(ClustersConnection, TouchingNeedsFaceContactOfSurfaceCells) {
    struct Case {
        const char* name;
        NativeArray3d<int> one, two;
        Host::Vector3 twoPos;
        bool connected;
    };
    // A block of 2 spans 0 to 2, so a second at 2.005 leaves a gap of 0.005 and still connects,
    // while 2.02 leaves 0.02 and does not. In the case of separate cells, the filled ones lie at x
    // = 0 and x = 2 + 1 = 3, although the boxes touch. In the last case the faces overlap by 1.5
    // cells on two axes, yet half a cell off is no contact.
    const std::vector<Case> cases = {
        {"side by side", Block(2, 2, 2), Block(2, 2, 2), {2, 0, 0}, true},
        {"stacked", Block(3, 1, 3), Block(3, 2, 3), {0, 1, 0}, true},
        {"boxes 0.005 apart pass the box test", Block(2, 2, 2), Block(2, 2, 2), {2.005f, 0, 0}, true},
        {"boxes 0.02 apart do not", Block(2, 2, 2), Block(2, 2, 2), {2.02f, 0, 0}, false},
        {"touching along an edge only", OneCell(2, 2, 1, 1, 1, 0), OneCell(2, 2, 1, 0, 0, 0), {2, 2, 0}, false},
        {"boxes touch, cells do not", OneCell(2, 2, 2, 0, 0, 0), OneCell(2, 2, 2, 1, 1, 1), {2, 0, 0}, false},
        {"an empty grid", NativeArray3d<int>(2, 2, 2), Block(2, 2, 2), {2, 0, 0}, false},
        {"below, 0.005 lower", Block(2, 2, 2), Block(2, 2, 2), {0, -2.005f, 0}, true},
        {"off by half a cell on two axes", Block(2, 2, 2), Block(2, 2, 2), {0.5f, -2, 0.5f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CheckClustersConnectionJob job;
        job.ChunkOneData = c.one;
        job.ChunkTwoData = c.two;
        // Chunk one keeps its default position; only the second is moved.
        job.ChunkTwoPos = c.twoPos;
        EXPECT_EQ(Both(job), c.connected);
    }
}

TEST(ClustersConnection, SurfaceIndexAgreesWithPairsOnRandomGrids) {
    // A fixed seed, so a failing round can be run again.
    std::mt19937 random(1234);
    // Sizes of 1 to 6 against offsets of up to 7 give overlapping, touching and distant pairs. A
    // fill of 0 leaves a cell empty, so about two thirds are solid.
    std::uniform_int_distribution<int> size(1, 6), fill(0, 2);
    std::uniform_real_distribution<float> offset(-7.0f, 7.0f);
    for (int round = 0; round < 200; ++round) {
        CheckClustersConnectionJob job;
        job.ChunkOneData = NativeArray3d<int>(size(random), size(random), size(random));
        job.ChunkTwoData = NativeArray3d<int>(size(random), size(random), size(random));
        for (auto* grid : {&job.ChunkOneData, &job.ChunkTwoData})
            for (int& c : grid->NativeArray.AsSpan()) c = fill(random) ? Utilities::MakeCell(1, 1, 1) : 0;
        // Random fractions hardly ever line up face to face, so every second round is rounded to
        // whole cells to make real contacts likely.
        const bool whole = round % 2 == 0; // integer places and fractional ones
        job.ChunkOnePos = {offset(random), offset(random), offset(random)};
        job.ChunkTwoPos = job.ChunkOnePos + Host::Vector3(offset(random), offset(random), offset(random));
        if (whole) {
            job.ChunkOnePos = glm::round(job.ChunkOnePos);
            job.ChunkTwoPos = glm::round(job.ChunkTwoPos);
        }
        SCOPED_TRACE(round);
        Both(job);
    }
}
