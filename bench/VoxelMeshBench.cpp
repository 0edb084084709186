// Meshing cost per shape and mesher, as one worker job sees it: copy the
// cells into the job's working buffer, then build the mesh into a reused one.
#include "voxels/grid/Utilities.h"
#include "voxels/meshing/VoxelMesher.h"

#include <benchmark/benchmark.h>

#include <cstring>

using namespace VoxelEngine;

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

template <NativeArray3d<int> (*Shape)(), bool Optimized>
void Mesh(benchmark::State& state) {
    NativeArray3d<int> grid = Shape();
    // The job's own buffer, allocated as the scheduler allocates it.
    NativeArray<int> work = grid.AllocateNativeDataCopy(Allocator::Persistent);
    Host::Mesh mesh;
    for (auto _ : state) {
        std::memcpy(work.Data(), grid.NativeArray.Data(), size_t(work.Length()) * sizeof(int));
        if (Optimized)
            GenerateOptimizedVoxelMesh(grid.SizeX, grid.SizeY, grid.SizeZ, work.Data(), mesh);
        else
            GenerateVoxelMesh(grid.SizeX, grid.SizeY, grid.SizeZ, work.Data(), mesh);
        benchmark::DoNotOptimize(mesh.indices.data());
    }
    state.counters["vertices"] = double(mesh.vertices.size());
    state.counters["triangles"] = double(mesh.indices.size() / 3);
    work.Dispose();
    grid.Dispose();
}

} // namespace

BENCHMARK(Mesh<Sphere32, false>)->Name("Sphere32/plain")->Unit(benchmark::kMicrosecond);
BENCHMARK(Mesh<Sphere32, true>)->Name("Sphere32/optimized")->Unit(benchmark::kMicrosecond);
BENCHMARK(Mesh<Checkerboard16, false>)->Name("Checkerboard16/plain")->Unit(benchmark::kMicrosecond);
BENCHMARK(Mesh<Checkerboard16, true>)->Name("Checkerboard16/optimized")->Unit(benchmark::kMicrosecond);
BENCHMARK(Mesh<Car, false>)->Name("Car12x8x24/plain")->Unit(benchmark::kMicrosecond);
BENCHMARK(Mesh<Car, true>)->Name("Car12x8x24/optimized")->Unit(benchmark::kMicrosecond);
