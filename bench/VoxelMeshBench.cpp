// Meshing cost per shape: the game's plain and optimized meshers beside
// binary greedy meshing (bench/BinaryGreedyMesher), meshing only, each into
// an output it reuses from run to run. The rival runs twice: as published
// (one packed word per quad) and writing its quads as the game's meshes
// hold them (four vertices with colours, six indices per quad), which shows
// how much of the difference is the output the game asks for.
//
// Figures on a shared machine: run pinned to one core with repetitions and
// read the minimum, e.g.
//   taskset -c 3 voxel_mesh_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include "BinaryGreedyMesher.h"
#include "voxels/grid/Utilities.h"
#include "voxels/meshing/VoxelMesher.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>

using namespace VoxelEngine;
using VoxelBench::BinaryGreedyQuads;

namespace {

NativeArray3d<int> Sphere32() {
    NativeArray3d<int> grid(32, 32, 32);
    const int color = Utilities::MakeCell(180, 180, 190);
    for (int z = 0; z < 32; ++z)
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                float dx = x - 15.5f, dy = y - 15.5f, dz = z - 15.5f;
                if (dx * dx + dy * dy + dz * dz <= 16.0f * 16.0f) grid(x, y, z) = color;
            }
    return grid;
}

NativeArray3d<int> Checkerboard16() {
    NativeArray3d<int> grid(16, 16, 16);
    const int color = Utilities::MakeCell(40, 200, 40);
    for (int z = 0; z < 16; ++z)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if ((x + y + z) % 2 == 0) grid(x, y, z) = color;
    return grid;
}

// A car-sized body: 12 x 8 x 24 cells, a chassis, a cabin with windows and wheels.
NativeArray3d<int> Car() {
    NativeArray3d<int> grid(12, 8, 24);
    const int body = Utilities::MakeCell(200, 30, 30), glass = Utilities::MakeCell(120, 180, 230),
              tyre = Utilities::MakeCell(20, 20, 20), light = Utilities::MakeCell(250, 240, 180);
    for (int z = 0; z < 24; ++z)
        for (int x = 0; x < 12; ++x) {
            for (int y = 1; y < 4; ++y) grid(x, y, z) = body;
            if (z >= 7 && z < 17 && x >= 1 && x < 11)
                for (int y = 4; y < 7; ++y)
                    grid(x, y, z) = (y == 5 && (x == 1 || x == 10 || z == 7 || z == 16)) ? glass : body;
        }
    for (int z : {3, 4, 5, 18, 19, 20})
        for (int x : {0, 1, 10, 11})
            for (int y = 0; y < 3; ++y) grid(x, y, z) = tyre;
    for (int x : {1, 2, 9, 10}) grid(x, 2, 0) = light;
    return grid;
}

// The rival's quads as the game's mesh: per quad four corners of the face's
// plane, the type's colour on each, two triangles.
void WriteGameMesh(const BinaryGreedyQuads& quads, Host::Mesh& mesh) {
    size_t count = 0;
    for (const auto& f : quads.faces) count += f.size();
    mesh.vertices.resize(4 * count);
    mesh.colors.resize(4 * count);
    mesh.indices.resize(6 * count);
    Host::Vector3* v = mesh.vertices.data();
    Host::Color* c = mesh.colors.data();
    uint32_t* index = mesh.indices.data();
    uint32_t base = 0;
    Host::Color palette[64];
    for (size_t t = 0; t < quads.types.size() && t < 64; ++t) {
        const Color32 rgb = Utilities::VoxelColor(quads.types[t] << 8);
        palette[t] = {rgb.r / 255.0f, rgb.g / 255.0f, rgb.b / 255.0f, 1.0f};
    }
    for (int face = 0; face < 6; ++face)
        for (uint64_t q : quads.faces[face]) {
            const float x = float(BinaryGreedyQuads::X(q)), y = float(BinaryGreedyQuads::Y(q)),
                        z = float(BinaryGreedyQuads::Z(q)), w = float(BinaryGreedyQuads::W(q)),
                        h = float(BinaryGreedyQuads::H(q));
            const float d = float(face & 1); // the far side of the cell for + faces
            if (face < 2)                    // bits along z, rows along y
                v[0] = {x + d, y, z}, v[1] = {x + d, y + h, z}, v[2] = {x + d, y + h, z + w}, v[3] = {x + d, y, z + w};
            else if (face < 4) // bits along z, rows along x
                v[0] = {x, y + d, z}, v[1] = {x + h, y + d, z}, v[2] = {x + h, y + d, z + w}, v[3] = {x, y + d, z + w};
            else // bits along y, rows along x
                v[0] = {x, y, z + d}, v[1] = {x + h, y, z + d}, v[2] = {x + h, y + w, z + d}, v[3] = {x, y + w, z + d};
            const Host::Color& colour = palette[BinaryGreedyQuads::Type(q) & 63];
            c[0] = c[1] = c[2] = c[3] = colour;
            const bool flip = (face & 1) != (face >= 2 && face < 4);
            if (flip)
                index[0] = base, index[1] = base + 2, index[2] = base + 1, index[3] = base, index[4] = base + 3,
                index[5] = base + 2;
            else
                index[0] = base, index[1] = base + 1, index[2] = base + 2, index[3] = base, index[4] = base + 2,
                index[5] = base + 3;
            v += 4, c += 4, index += 6, base += 4;
        }
    mesh.MarkChanged();
}

double QuadArea(const BinaryGreedyQuads& quads) {
    double area = 0;
    for (const auto& f : quads.faces)
        for (uint64_t q : f) area += double(BinaryGreedyQuads::W(q)) * BinaryGreedyQuads::H(q);
    return area;
}

// Faces of solid cells open to empty space or the edge.
double ExposedFaces(const NativeArray3d<int>& grid) {
    auto solid = [&](int x, int y, int z) { return grid.IsCoordsValid(x, y, z) && (grid(x, y, z) & ~0x3F) != 0; };
    double faces = 0;
    for (int z = 0; z < grid.SizeZ; ++z)
        for (int y = 0; y < grid.SizeY; ++y)
            for (int x = 0; x < grid.SizeX; ++x)
                if (solid(x, y, z))
                    faces += !solid(x - 1, y, z) + !solid(x + 1, y, z) + !solid(x, y - 1, z) + !solid(x, y + 1, z) +
                             !solid(x, y, z - 1) + !solid(x, y, z + 1);
    return faces;
}

enum class Mesher { Plain, Optimized, BinaryGreedy, BinaryGreedyGameOutput };

template <NativeArray3d<int> (*Shape)(), Mesher Kind>
void Mesh(benchmark::State& state) {
    NativeArray3d<int> grid = Shape();
    int* cells = grid.NativeArray.Data(); // the meshers leave the cells as they are
    Host::Mesh mesh;
    BinaryGreedyQuads quads;
    VoxelBench::BinaryGreedyMesher rival;
    // The rival covers exactly the open faces (the game's quads may also run over hidden ones).
    rival.Mesh(grid.SizeX, grid.SizeY, grid.SizeZ, cells, quads);
    if (QuadArea(quads) != ExposedFaces(grid)) state.SkipWithError("the rival covers other faces");
    for (auto _ : state) {
        switch (Kind) {
        case Mesher::Plain:
            GenerateVoxelMesh(grid.SizeX, grid.SizeY, grid.SizeZ, cells, mesh);
            break;
        case Mesher::Optimized:
            GenerateOptimizedVoxelMesh(grid.SizeX, grid.SizeY, grid.SizeZ, cells, mesh);
            break;
        case Mesher::BinaryGreedy:
            rival.Mesh(grid.SizeX, grid.SizeY, grid.SizeZ, cells, quads);
            break;
        case Mesher::BinaryGreedyGameOutput:
            rival.Mesh(grid.SizeX, grid.SizeY, grid.SizeZ, cells, quads);
            WriteGameMesh(quads, mesh);
            break;
        }
        benchmark::DoNotOptimize(mesh.indices.data());
        benchmark::DoNotOptimize(quads.faces[0].data());
        benchmark::ClobberMemory();
    }
    size_t quadCount = 0;
    for (const auto& f : quads.faces) quadCount += f.size();
    const bool rivalOnly = Kind == Mesher::BinaryGreedy;
    state.counters["quads"] = double(rivalOnly ? quadCount : mesh.indices.size() / 6);
    state.counters["vertices"] = double(rivalOnly ? 0 : mesh.vertices.size());
    grid.Dispose();
}

double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

#define VOXEL_MESH_BENCH(shape, name)                                                                                  \
    BENCHMARK(Mesh<shape, Mesher::Plain>)                                                                              \
        ->Name(name "/plain")                                                                                          \
        ->Unit(benchmark::kMicrosecond)                                                                                \
        ->ComputeStatistics("min", Min);                                                                               \
    BENCHMARK(Mesh<shape, Mesher::Optimized>)                                                                          \
        ->Name(name "/optimized")                                                                                      \
        ->Unit(benchmark::kMicrosecond)                                                                                \
        ->ComputeStatistics("min", Min);                                                                               \
    BENCHMARK(Mesh<shape, Mesher::BinaryGreedy>)                                                                       \
        ->Name(name "/binary_greedy")                                                                                  \
        ->Unit(benchmark::kMicrosecond)                                                                                \
        ->ComputeStatistics("min", Min);                                                                               \
    BENCHMARK(Mesh<shape, Mesher::BinaryGreedyGameOutput>)                                                             \
        ->Name(name "/binary_greedy_game_output")                                                                      \
        ->Unit(benchmark::kMicrosecond)                                                                                \
        ->ComputeStatistics("min", Min)

} // namespace

VOXEL_MESH_BENCH(Sphere32, "Sphere32");
VOXEL_MESH_BENCH(Checkerboard16, "Checkerboard16");
VOXEL_MESH_BENCH(Car, "Car12x8x24");
