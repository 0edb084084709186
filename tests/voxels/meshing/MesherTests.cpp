/*
 * Checks the plain and the optimized mesher by two routes. One is geometric: Analyse sorts a
 * mesh's triangles by axis, facing side and plane, and ExpectExposedFacesCovered then probes
 * points on the faces that should be visible. The other compares vertices, colours and indices
 * with a reference mesher, element by element. The meshers write scratch flags into the cells they
 * are given, so Build hands them a deep copy, and tests that look at the flags call a mesher
 * directly. Further tests cover mesh reuse, wide grids and the triangle budget.
 */
#include "ReferenceMesher.h"
#include "voxels/grid/Utilities.h"
#include "voxels/meshing/BakeMeshJob.h"
#include "voxels/meshing/VoxelMesher.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <random>
#include <tuple>

using namespace VoxelEngine;

namespace {

const int Red = Utilities::MakeCell(200, 10, 10);
const int Blue = Utilities::MakeCell(10, 10, 200);

// Both draw the same number of quads, but Optimized shares vertices between them: 15 instead of 24
// for a single cell.
enum class Variant { Plain, Optimized };

Host::Mesh Build(NativeArray3d<int> grid, Variant variant) {
    // The parameter is only a handle on the caller's storage, so the cells have to be copied for
    // the flags to stay out of the caller's grid.
    NativeArray3d<int> work = grid.Copy(Allocator::Temp);
    Host::Mesh mesh;
    if (variant == Variant::Plain)
        GenerateVoxelMesh(work.SizeX, work.SizeY, work.SizeZ, work.NativeArray.Data(), mesh);
    else
        GenerateOptimizedVoxelMesh(work.SizeX, work.SizeY, work.SizeZ, work.NativeArray.Data(), mesh);
    work.Dispose();
    return mesh;
}

// The face flag bits are masked out first, so a cell of 0x21 counts as empty while Red | 0x40 is
// solid.
bool SolidForMeshing(int cell) { return (cell & ~MeshFace::All) != 0; }

// A triangle of the mesh that lies in an axis plane, keyed by its axis, the
// side it faces and its plane coordinate.
struct FlatTriangle {
    // Corners after Drop has removed the axis the triangle faces along.
    Host::Vector2 a, b, c;
    std::array<Host::Color, 3> colors;
};
using PlaneKey = std::tuple<int, bool, int>; // axis, faces +axis, plane

struct Coverage {
    std::map<PlaneKey, std::vector<FlatTriangle>> planes;
    // Measured in unit faces, so it can be compared with a count of exposed faces.
    double area = 0;
    int skewed = 0; // triangles not lying flat in an axis plane
};

Host::Vector2 Drop(const Host::Vector3& v, int axis) {
    // Projects onto the plane across the axis. Triangles and sample points both go through here,
    // so they share the same two coordinates. For axis 0 the order is (z, y), which can mirror the
    // winding; Inside accepts either.
    return axis == 0 ? Host::Vector2(v.z, v.y) : axis == 1 ? Host::Vector2(v.x, v.z) : Host::Vector2(v.x, v.y);
}

Coverage Analyse(const Host::Mesh& mesh) {
    Coverage cov;
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        uint32_t ia = mesh.indices[i], ib = mesh.indices[i + 1], ic = mesh.indices[i + 2];
        // Indices go through at(), so one that points past the vertices or colours throws instead
        // of reading stray memory.
        const auto &a = mesh.vertices.at(ia), &b = mesh.vertices.at(ib), &c = mesh.vertices.at(ic);
        // The winding decides where n points, and its length is twice the triangle's area: half of
        // a 3 x 1 quad gives length 3 and area 1.5.
        Host::Vector3 n = glm::cross(b - a, c - a);
        int axis = -1, nonZero = 0;
        for (int k = 0; k < 3; ++k)
            if (n[k] != 0.0f) {
                axis = k;
                ++nonZero;
            }
        // A flat triangle has a normal with exactly one non-zero component. A triangle without
        // area has none and is counted as skewed too. Exact comparison works as long as corners
        // sit on whole coordinates.
        if (nonZero != 1 || a[axis] != b[axis] || a[axis] != c[axis]) {
            ++cov.skewed;
            continue;
        }
        cov.area += 0.5 * std::abs(n[axis]);
        // The right side of a cell at x = 2 faces +x in plane 3 and gets the key {0, true, 3}.
        cov.planes[{axis, n[axis] > 0, int(a[axis])}].push_back(
            {Drop(a, axis),
             Drop(b, axis),
             Drop(c, axis),
             {mesh.colors.at(ia), mesh.colors.at(ib), mesh.colors.at(ic)}});
    }
    return cov;
}

bool Inside(const FlatTriangle& t, Host::Vector2 p) {
    // Positive on one side of the line from u to v, negative on the other, zero on it.
    auto side = [](Host::Vector2 u, Host::Vector2 v, Host::Vector2 q) {
        return (v.x - u.x) * (q.y - u.y) - (v.y - u.y) * (q.x - u.x);
    };
    float d1 = side(t.a, t.b, p), d2 = side(t.b, t.c, p), d3 = side(t.c, t.a, p);
    // The point is inside when no two signs disagree, whichever way the triangle winds. Points on
    // an edge count as inside.
    bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
}

Host::Color ColorOf(int cell) {
    Color32 c = Utilities::VoxelColor(cell);
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f};
}

// Every face of a solid cell that borders empty space or the edge is covered
// by outward-facing triangles of the cell's colour. Returns the number of
// such faces, or -1 after reporting a failure.
int ExpectExposedFacesCovered(const NativeArray3d<int>& grid, const Host::Mesh& mesh) {
    Coverage cov = Analyse(mesh);
    EXPECT_EQ(cov.skewed, 0) << "triangles outside an axis plane";
    static constexpr int dirs[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    // Points inside a unit face, away from any diagonal of a small quad.
    static constexpr float samples[][2] = {{0.3141f, 0.5772f}, {0.7182f, 0.1414f}, {0.1732f, 0.8660f},
                                           {0.0513f, 0.0371f}, {0.9617f, 0.0459f}, {0.0433f, 0.9521f},
                                           {0.9547f, 0.9683f}};
    int exposed = 0;
    for (int z = 0; z < grid.SizeZ; ++z)
        for (int y = 0; y < grid.SizeY; ++y)
            for (int x = 0; x < grid.SizeX; ++x) {
                int cell = grid(x, y, z);
                if (!SolidForMeshing(cell)) continue;
                for (const auto& d : dirs) {
                    int nx = x + d[0], ny = y + d[1], nz = z + d[2];
                    // A solid neighbour hides the face. The range check has to come first, since
                    // the neighbour of a cell at the edge may lie outside the grid.
                    if (grid.IsCoordsValid(nx, ny, nz) && SolidForMeshing(grid(nx, ny, nz))) continue;
                    ++exposed;
                    int axis = d[0] ? 0 : d[1] ? 1 : 2;
                    bool positive = d[axis] > 0;
                    int coord[3] = {x, y, z};
                    // A face on the positive side lies one unit further along: cell 2 has its
                    // faces in planes 2 and 3.
                    int plane = coord[axis] + (positive ? 1 : 0);
                    // The facing side is part of the key, so a triangle with reversed winding is
                    // not found and shows up as a hole.
                    auto it = cov.planes.find({axis, positive, plane});
                    Host::Vector2 origin = Drop(Host::Vector3(x, y, z), axis);
                    // Four of the samples sit close to the corners, which catches a face that is
                    // covered only in part.
                    for (const auto& s : samples) {
                        Host::Vector2 p = origin + Host::Vector2(s[0], s[1]);
                        const FlatTriangle* hit = nullptr;
                        if (it != cov.planes.end())
                            for (const auto& t : it->second)
                                if (Inside(t, p)) {
                                    hit = &t;
                                    break;
                                }
                        if (!hit) {
                            ADD_FAILURE() << "hole: face (" << d[0] << "," << d[1] << "," << d[2] << ") of cell (" << x
                                          << "," << y << "," << z << ")";
                            return -1;
                        }
                        // All three corners have to carry the cell's colour, so a quad merged over
                        // cells of another colour fails.
                        for (const auto& c : hit->colors) EXPECT_EQ(c, ColorOf(cell));
                    }
                }
            }
    return exposed;
}

NativeArray3d<int> Grid(int sx, int sy, int sz, std::initializer_list<std::tuple<int, int, int, int>> cells) {
    // Cells not listed stay 0, and the storage is left for the caller to dispose.
    NativeArray3d<int> grid(sx, sy, sz);
    for (auto [x, y, z, v] : cells) grid(x, y, z) = v;
    return grid;
}

struct Shape {
    const char* name;
    NativeArray3d<int> grid;
    // An optimizedVertices of -1 means that the count is not checked.
    int plainVertices, optimizedVertices, quads;
};

} // namespace

TEST(VoxelMesher, SmallShapes) {
    NativeArray3d<int> full(3, 3, 3);
    for (int& c : full.NativeArray.AsSpan()) c = Red;
    // The plain mesher uses four vertices per quad. Three cells in a row merge into four long
    // sides and two ends, 6 quads and 24 vertices. Two colours hide the face between them but
    // cannot merge, leaving 5 + 5 = 10 quads and 40 vertices.
    Shape shapes[] = {
        {"single cell", Grid(1, 1, 1, {{0, 0, 0, Red}}), 24, 15, 6},
        {"single cell inside a larger grid", Grid(3, 3, 3, {{1, 1, 1, Red}}), 24, 15, 6},
        {"row of three, one colour", Grid(3, 1, 1, {{0, 0, 0, Red}, {1, 0, 0, Red}, {2, 0, 0, Red}}), 24, -1, 6},
        {"two colours side by side", Grid(2, 1, 1, {{0, 0, 0, Red}, {1, 0, 0, Blue}}), 40, -1, 10},
        {"full block hides its middle", full, 24, -1, 6},
        {"empty grid", NativeArray3d<int>(4, 4, 4), 0, 0, 0},
        {"flag bits only count as empty", Grid(2, 2, 2, {{0, 0, 0, 5}, {1, 1, 1, 0x3F}}), 0, 0, 0},
        {"default grid", NativeArray3d<int>(), 0, 0, 0},
    };
    for (auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Host::Mesh plain = Build(shape.grid, Variant::Plain);
        Host::Mesh optimized = Build(shape.grid, Variant::Optimized);
        EXPECT_EQ(plain.vertices.size(), size_t(shape.plainVertices));
        if (shape.optimizedVertices >= 0) {
            EXPECT_EQ(optimized.vertices.size(), size_t(shape.optimizedVertices));
        }
        EXPECT_EQ(plain.indices.size(), size_t(shape.quads) * 6);
        EXPECT_EQ(optimized.indices.size(), size_t(shape.quads) * 6);
        EXPECT_EQ(plain.colors.size(), plain.vertices.size());
        EXPECT_EQ(optimized.colors.size(), optimized.vertices.size());
        int faces = ExpectExposedFacesCovered(shape.grid, plain);
        EXPECT_EQ(ExpectExposedFacesCovered(shape.grid, optimized), faces);
        // Merged quads cover exactly the exposed faces here: no face between solid cells.
        EXPECT_DOUBLE_EQ(Analyse(plain).area, faces);
        EXPECT_DOUBLE_EQ(Analyse(optimized).area, faces);
    }
}

// Both variants give exactly the vertices, colours and indices of the
// literal cell-by-cell mesher, in its order: random grids from sparse to
// full, with several colours, stray low bits and flag-only cells, grids
// wider than a 64-bit row, and the shapes the benchmark meshes.
TEST(VoxelMesher, OutputMatchesTheCellByCellMesherExactly) {
    std::mt19937 random(77);
    const int palette[] = {Red, Red | 0x40, Blue, Blue | 0x81, Utilities::MakeCell(1, 2, 3), 0x21, -1};
    std::vector<std::pair<std::string, NativeArray3d<int>>> grids;
    for (int round = 0; round < 120; ++round) {
        // Every tenth grid gets x and z sizes from 60 to 139, on both sides of the 64 and 128 cell
        // marks.
        const bool wide = round % 10 == 9;
        const int sx = wide ? 60 + int(random() % 80) : 1 + int(random() % 9);
        const int sy = 1 + int(random() % 6);
        const int sz = wide ? 60 + int(random() % 80) : 1 + int(random() % 9);
        NativeArray3d<int> grid(sx, sy, sz);
        const int fill = int(random() % 9), colours = 1 + int(random() % 7); // empty to full, one colour to many
        // random() % 8 runs from 0 to 7, so a fill of 8 takes every cell. colours limits the draw
        // to the first entries of the palette, with 1 giving Red alone.
        for (int& c : grid.NativeArray.AsSpan()) c = int(random() % 8) < fill ? palette[random() % colours] : 0;
        grids.emplace_back("random " + std::to_string(round), std::move(grid));
    }
    NativeArray3d<int> sphere(32, 32, 32), checkerboard(16, 16, 16);
    for (int z = 0; z < 32; ++z)
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const float dx = x - 15.5f, dy = y - 15.5f, dz = z - 15.5f;
                // The centre 15.5 is the middle of cells 0 to 31, and 256 is a radius of 16
                // squared.
                if (dx * dx + dy * dy + dz * dz <= 256.0f) sphere(x, y, z) = Red;
                // The checkerboard is only 16 wide, so the bounds test guards the write. No two of
                // its solid cells share a face.
                if (x < 16 && y < 16 && z < 16 && (x + y + z) % 2 == 0) checkerboard(x, y, z) = Blue;
            }
    grids.emplace_back("sphere", std::move(sphere));
    grids.emplace_back("checkerboard", std::move(checkerboard));
    for (auto& [name, grid] : grids) {
        SCOPED_TRACE(name);
        for (Variant variant : {Variant::Plain, Variant::Optimized}) {
            NativeArray3d<int> work = grid.Copy(Allocator::Temp);
            Host::Mesh expected;
            Testing::ReferenceVoxelMesh(work.SizeX, work.SizeY, work.SizeZ, work.NativeArray.Data(),
                                        variant == Variant::Optimized, expected);
            const Host::Mesh mesh = Build(grid, variant);
            EXPECT_EQ(mesh.vertices, expected.vertices) << (variant == Variant::Plain ? "plain" : "optimized");
            EXPECT_EQ(mesh.colors, expected.colors);
            EXPECT_EQ(mesh.indices, expected.indices);
            // The whole-grid builders leave the same scratch flags in the cells.
            NativeArray3d<int> flagged = grid.Copy(Allocator::Temp);
            Host::Mesh again;
            if (variant == Variant::Plain)
                GenerateVoxelMesh(grid.SizeX, grid.SizeY, grid.SizeZ, flagged.NativeArray.Data(), again, true);
            else
                GenerateOptimizedVoxelMesh(grid.SizeX, grid.SizeY, grid.SizeZ, flagged.NativeArray.Data(), again, true);
            // work still holds what the reference mesher wrote into it, so it is the expected
            // state of the flags.
            EXPECT_EQ(flagged.ToArray(), work.ToArray());
            EXPECT_EQ(again.indices, expected.indices);
            flagged.Dispose();
            work.Dispose();
        }
        grid.Dispose();
        // Ends the test at the first grid that differs.
        if (HasFailure()) return;
    }
}

TEST(VoxelMesher, RowMergesIntoOneQuadPerSide) {
    Host::Mesh mesh = Build(Grid(3, 1, 1, {{0, 0, 0, Red}, {1, 0, 0, Red}, {2, 0, 0, Red}}), Variant::Plain);
    mesh.RecalculateBounds();
    EXPECT_EQ(mesh.bounds.Min(), Host::Vector3(0, 0, 0));
    EXPECT_EQ(mesh.bounds.Max(), Host::Vector3(3, 1, 1));
    Coverage cov = Analyse(mesh);
    // The four sides along the row each hold one 3 x 1 quad (two triangles).
    for (auto key : {PlaneKey{1, false, 0}, PlaneKey{1, true, 1}, PlaneKey{2, false, 0}, PlaneKey{2, true, 1}})
        EXPECT_EQ(cov.planes[key].size(), 2u);
}

TEST(VoxelMesher, ColoursComeFromTheCellsNotTheirLowByte) {
    // The low byte 68 must not turn up as alpha, which stays 1.
    int cell = static_cast<int>((17u << 24) | (34u << 16) | (51u << 8) | 68u);
    for (Variant variant : {Variant::Plain, Variant::Optimized}) {
        Host::Mesh mesh = Build(Grid(1, 1, 1, {{0, 0, 0, cell}}), variant);
        ASSERT_FALSE(mesh.colors.empty());
        for (const auto& c : mesh.colors) EXPECT_EQ(c, Host::Color(17 / 255.0f, 34 / 255.0f, 51 / 255.0f, 1.0f));
    }
}

// Random grids of a few colours, with stray low bits and flag-only cells:
// both variants must cover every exposed face with the cell's colour and
// produce the same quads.
TEST(VoxelMesher, EveryExposedFaceIsCoveredOnRandomGrids) {
    std::mt19937 random(1234);
    // Three of the eight entries count as empty (0, 0 and 0x21), so even a fill of 7 leaves only
    // about 7/8 * 5/8 = 55% of the cells solid.
    const int palette[] = {0, 0, Red, Red | 0x40, Blue, Blue | 0x81, Utilities::MakeCell(1, 2, 3), 0x21};
    for (int round = 0; round < 200; ++round) {
        int sx = 1 + random() % 7, sy = 1 + random() % 7, sz = 1 + random() % 7;
        NativeArray3d<int> grid(sx, sy, sz);
        int fill = 2 + random() % 6; // sparse to dense
        for (int& c : grid.NativeArray.AsSpan()) c = (int(random() % 8) < fill) ? palette[random() % 8] : 0;
        SCOPED_TRACE("round " + std::to_string(round));
        Host::Mesh plain = Build(grid, Variant::Plain);
        Host::Mesh optimized = Build(grid, Variant::Optimized);
        int faces = ExpectExposedFacesCovered(grid, plain);
        EXPECT_EQ(ExpectExposedFacesCovered(grid, optimized), faces);
        EXPECT_EQ(plain.indices.size(), optimized.indices.size());
        EXPECT_LE(optimized.vertices.size(), plain.vertices.size());
        EXPECT_DOUBLE_EQ(Analyse(plain).area, Analyse(optimized).area);
        if (HasFailure()) return;
    }
}

// Grids wider than 64 cells along x and z, where a row of cells spans
// several words of the mesher's bit rows and quads cross word boundaries.
TEST(VoxelMesher, WideGridsAreCoveredAcrossWordBoundaries) {
    std::mt19937 random(99);
    // In 64-bit words, 130 cells take three and 65 or 66 take two, the last holding only one or
    // two cells.
    const int sizes[][3] = {{130, 2, 3}, {3, 2, 130}, {66, 2, 12}, {12, 2, 66}, {65, 1, 65}};
    for (const auto& size : sizes) {
        NativeArray3d<int> grid(size[0], size[1], size[2]);
        // Few gaps and few blue cells leave long red runs, so quads reach over the word
        // boundaries.
        for (int& c : grid.NativeArray.AsSpan()) c = random() % 16 == 0 ? 0 : (random() % 24 == 0 ? Blue : Red);
        SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]) + "x" + std::to_string(size[2]));
        Host::Mesh plain = Build(grid, Variant::Plain);
        Host::Mesh optimized = Build(grid, Variant::Optimized);
        int faces = ExpectExposedFacesCovered(grid, plain);
        EXPECT_GT(faces, 0);
        EXPECT_EQ(ExpectExposedFacesCovered(grid, optimized), faces);
        EXPECT_EQ(plain.indices.size(), optimized.indices.size());
        grid.Dispose();
    }
}

// Job meshes are reused: whatever a mesh held before (other sizes, no
// colours, normals), rebuilding it gives exactly what a fresh mesh gets.
TEST(VoxelMesher, ReusedMeshesComeOutAsFreshOnes) {
    NativeArray3d<int> grid(5, 4, 6);
    std::mt19937 random(5);
    for (int& c : grid.NativeArray.AsSpan()) c = random() % 3 == 0 ? 0 : (random() % 2 ? Red : Blue);
    for (Variant variant : {Variant::Plain, Variant::Optimized}) {
        SCOPED_TRACE(variant == Variant::Plain ? "plain" : "optimized");
        const Host::Mesh fresh = Build(grid, variant);
        Host::Mesh reused;
        // Three times too many vertices, leftover normals and five indices, which is not a whole
        // number of triangles: the old contents must leave no trace.
        reused.vertices.assign(fresh.vertices.size() * 3, Host::Vector3(7.0f));
        reused.normals.assign(10, Host::Vector3(0.0f, 1.0f, 0.0f));
        reused.indices.assign(5, 99u); // and no colours at all
        // The first pass starts from the mismatched contents, the second from a mesh that already
        // has the right sizes.
        for (int pass = 0; pass < 2; ++pass) {
            NativeArray3d<int> work = grid.Copy(Allocator::Temp);
            // Each rebuild has to raise the revision, even when the contents come out the same.
            const uint64_t revision = reused.revision;
            if (variant == Variant::Plain)
                GenerateVoxelMesh(work.SizeX, work.SizeY, work.SizeZ, work.NativeArray.Data(), reused);
            else
                GenerateOptimizedVoxelMesh(work.SizeX, work.SizeY, work.SizeZ, work.NativeArray.Data(), reused);
            work.Dispose();
            EXPECT_GT(reused.revision, revision);
            EXPECT_EQ(reused.vertices, fresh.vertices);
            EXPECT_EQ(reused.colors, fresh.colors);
            EXPECT_EQ(reused.indices, fresh.indices);
            EXPECT_TRUE(reused.normals.empty());
        }
    }
    grid.Dispose();
}

TEST(VoxelMesher, WholeGridBuildersKeepScratchFlagsInTheGrid) {
    NativeArray3d<int> grid = Grid(2, 1, 1, {{0, 0, 0, Red}, {1, 0, 0, Red}});
    auto mesh = Utilities::GenerateMesh(grid, nullptr);
    // Two cells of one colour merge into a single box of 6 quads, hence 36 indices.
    EXPECT_EQ(mesh->indices.size(), 36u);
    EXPECT_EQ(mesh->normals.size(), mesh->vertices.size());
    // Flags left in place: each side is either the solid neighbour's or covered by a quad.
    EXPECT_EQ(grid(0, 0, 0) & MeshFace::All, MeshFace::All);
    EXPECT_EQ(grid(1, 0, 0) & MeshFace::All, MeshFace::All);
    // This runs on cells whose flags are all still set from the first call. Getting 36 indices
    // again shows that old flags are not mistaken for finished faces.
    auto again = Utilities::GenerateOptimizedMesh(grid, mesh);
    EXPECT_EQ(again.get(), mesh.get()); // reused
    EXPECT_EQ(again->indices.size(), 36u);
    // GenerateMesh filled the normals in, and the optimized builder leaves none behind in the
    // reused mesh.
    EXPECT_TRUE(again->normals.empty());
    EXPECT_EQ(again->bounds.Max(), Host::Vector3(2, 1, 1));
    grid.Dispose();
}

// The budget lets a mesh of exactly that many triangles through and gives up
// on one more, leaving the mesh empty; the collider bake keeps the same one.
TEST(VoxelMesher, AMeshOverTheBudgetIsGivenUpWhole) {
    NativeArray3d<int> grid(3, 3, 3);
    // The index is x + 3 * y + 9 * z, so even indices are the cells with an even x + y + z, and no
    // two of them share a face: 14 cells * 6 faces * 2 triangles = 168.
    for (int i = 0; i < 27; i += 2) grid.NativeArray[i] = Red; // 14 separate cells: 168 triangles
    struct Case {
        size_t budget;
        bool fits;
    };
    // A budget of 0 is a real limit here, not a sign for unlimited.
    for (const Case& c : {Case{168, true}, Case{167, false}, Case{1, false}, Case{0, false}}) {
        for (Variant variant : {Variant::Plain, Variant::Optimized}) {
            SCOPED_TRACE(std::to_string(c.budget) + (variant == Variant::Plain ? " plain" : " optimized"));
            Host::Mesh mesh = Build(grid, Variant::Plain); // a mesh to reuse, with room in it
            NativeArray3d<int> work = grid.Copy(Allocator::Temp);
            int* cells = work.NativeArray.Data();
            const bool made = variant == Variant::Plain
                                  ? GenerateVoxelMesh(3, 3, 3, cells, mesh, false, c.budget)
                                  : GenerateOptimizedVoxelMesh(3, 3, 3, cells, mesh, false, c.budget);
            work.Dispose();
            EXPECT_EQ(made, c.fits);
            EXPECT_EQ(mesh.indices.size(), c.fits ? 168u * 3 : 0u);
            if (!c.fits) {
                EXPECT_TRUE(mesh.vertices.empty());
                EXPECT_TRUE(mesh.colors.empty());
            }
            if (c.fits) {
                EXPECT_NO_THROW(BakeMeshJob::From(mesh, false, c.budget));
                // Only reached with a budget of 168, so this asks for 167 and the bake has to
                // throw.
                EXPECT_THROW(BakeMeshJob::From(mesh, false, c.budget - 1), MeshBudgetError);
            }
        }
    }
    grid.Dispose();
}
