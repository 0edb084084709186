/*
 * Runs the damage and integrity jobs directly on small grids, with no scene or frames. A hit is
 * first turned into a cell radius and a centre cell; the damage job then clears the solid cells in
 * that ball and lists them, and the integrity job measures one connected piece of a grid. In all
 * of them a cell counts as solid when its value is not zero.
 */
#include "voxels/destruction/CheckVoxelsChunksIntegrityJob.h"
#include "voxels/destruction/DamageVoxelsJob.h"
#include "voxels/destruction/DestructableVoxels.h"
#include "voxels/grid/Utilities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VoxelEngine;

namespace {

NativeArray3d<int> Full(int sx, int sy, int sz) {
    NativeArray3d<int> grid(sx, sy, sz);
    for (int& c : grid.NativeArray.AsSpan()) c = Utilities::MakeCell(10, 20, 30);
    return grid;
}

// Cells that are not listed stay zero, that is empty, so a case describes its whole grid by its
// solid cells.
NativeArray3d<int> WithCells(int sx, int sy, int sz, const std::vector<Int3>& cells) {
    NativeArray3d<int> grid(sx, sy, sz);
    for (const Int3& c : cells) grid(c[0], c[1], c[2]) = Utilities::MakeCell(1, 2, 3);
    return grid;
}

int Solid(const NativeArray3d<int>& grid) {
    int n = 0;
    for (int c : grid.NativeArray.AsSpan()) n += c != 0;
    return n;
}

} // namespace

TEST(DamageSphere, RadiusInCellsRoundsUpOverTheScale) {
    struct Case {
        float radius, scaleX;
        int cells;
    };
    // The quotient is rounded up, so a tiny radius still reaches one cell: 0.01 gives 1, and 3.0
    // at scale 2.0 is 1.5 and gives 2. Only a zero radius gives 0.
    for (const Case& c : {Case{1.5f, 1.0f, 2}, Case{1.0f, 0.5f, 2}, Case{1.0f, 1.0f, 1}, Case{0.0f, 1.0f, 0},
                          Case{0.01f, 1.0f, 1}, Case{3.0f, 2.0f, 2}}) {
        SCOPED_TRACE(std::to_string(c.radius) + " at scale " + std::to_string(c.scaleX));
        EXPECT_EQ(DamageCellRadius(c.radius, c.scaleX), c.cells);
    }
}

TEST(DamageSphere, CentreTruncatesTowardZero) {
    EXPECT_EQ(TruncateToCell({4.9f, 0.2f, 7.99f}), (Int3{4, 0, 7}));
    // Truncation is not floor: -0.5 lands in cell 0, where floor would give -1, so a point just
    // outside the low face still hits the first layer.
    EXPECT_EQ(TruncateToCell({-0.5f, -1.5f, 2.5f}), (Int3{0, -1, 2}));
}

TEST(DamageSphere, TakesOnlySolidCellsInsideTheGridInLoopOrder) {
    struct Case {
        const char* name;
        NativeArray3d<int> grid;
        int radius;
        Int3 centre;
        size_t removed;
    };
    const std::vector<Case> cases = {
        // 33 offsets of the radius-2 ball; the 10 with negative dy fall below the grid.
        {"ball of 2 on the floor", Full(10, 10, 10), 2, {4, 0, 7}, 23},
        {"ball of 2 inside", Full(10, 10, 10), 2, {5, 5, 5}, 33},
        {"radius 0 takes the centre", Full(3, 3, 3), 0, {1, 1, 1}, 1},
        {"radius 0 on an empty centre", WithCells(3, 3, 3, {{0, 0, 0}}), 0, {1, 1, 1}, 0},
        {"far outside", Full(3, 3, 3), 2, {100, -50, 7}, 0},
        {"only solid cells", WithCells(5, 5, 5, {{2, 2, 2}, {2, 2, 3}, {4, 4, 4}}), 1, {2, 2, 2}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted before the run because the job clears cells in place: its copy of the grid
        // handle refers to the same storage as the case's.
        const int before = Solid(c.grid);
        std::vector<VoxelData> removed;
        DamageVoxelsJob{c.radius, c.centre, c.grid, &removed}.Execute();
        EXPECT_EQ(removed.size(), c.removed);
        EXPECT_EQ(Solid(c.grid), before - static_cast<int>(c.removed));
        // The comparison is strict, so it also proves that no cell is listed twice. Lists of none
        // or one cell skip the loop.
        for (size_t i = 1; i < removed.size(); ++i) {
            const Host::Vector3 a = removed[i - 1].Position, b = removed[i].Position;
            EXPECT_TRUE(a.x < b.x || (a.x == b.x && (a.y < b.y || (a.y == b.y && a.z < b.z))))
                << "dx outermost, dz innermost";
        }
    }
}

TEST(DamageSphere, ListsCellColoursAndPositions) {
    NativeArray3d<int> grid(3, 3, 3);
    grid(2, 0, 1) = Utilities::MakeCell(200, 100, 50) | 0x3f; // the low byte is not colour
    std::vector<VoxelData> removed;
    DamageVoxelsJob{1, {2, 0, 1}, grid, &removed}.Execute();
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0].Position, Host::Vector3(2, 0, 1));
    EXPECT_EQ(removed[0].Color, (Color32{200, 100, 50, 255}));
    EXPECT_EQ(grid(2, 0, 1), 0);
}

// Only the piece holding the first solid cell is counted, and cells join through faces, edges or
// corners. In the last case the scan meets (0, 3, 3) first and gives 1; with z outermost it would
// start at (3, 0, 0) and give 2.
TEST(IntegrityJob, MeasuresThePieceOfTheFirstSolidCell) {
    struct Case {
        const char* name;
        NativeArray3d<int> grid;
        int piece;
    };
    const std::vector<Case> cases = {
        {"corner-touching cells are one piece", WithCells(3, 3, 3, {{0, 0, 0}, {1, 1, 1}}), 2},
        {"edge-touching cells are one piece", WithCells(3, 3, 3, {{0, 0, 0}, {1, 1, 0}}), 2},
        {"a gap splits", WithCells(4, 1, 1, {{0, 0, 0}, {2, 0, 0}}), 1},
        {"a full block", Full(4, 3, 2), 24},
        {"an empty grid", NativeArray3d<int>(2, 2, 2), 0},
        {"the first cell in x-outermost order starts", WithCells(4, 4, 4, {{0, 3, 3}, {3, 0, 0}, {3, 1, 0}}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CheckVoxelsChunksIntegrityJob job;
        // The job gets cells of its own, so the case's grid does not depend on what the job does
        // to them.
        job.Voxels = c.grid.Copy(Allocator::Persistent);
        job.Execute();
        EXPECT_EQ(job.Result, c.piece);
    }
}

TEST(DestructableVoxelsMass, ACollapsedObjectWithoutCellsStaysDynamic) {
    struct Case {
        int cells;
        float mass;
    };
    for (const Case& c : {Case{0, Constants::MinCollapsedMass}, Case{1, 1.0f}, Case{250, 250.0f}}) {
        SCOPED_TRACE(c.cells);
        EXPECT_FLOAT_EQ(DestructableVoxels::CollapsedMass(c.cells), c.mass);
        // Checked apart from the table, since the first case compares against the constant itself
        // and would also pass if that constant were zero.
        EXPECT_GT(DestructableVoxels::CollapsedMass(c.cells), 0.0f);
    }
}
