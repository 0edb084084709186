// Feeds arbitrary bytes to the voxel asset reader: it must either return a
// grid that matches its sizes or throw VoxelAssetError, never anything else.
// What it reads is then meshed by both meshers and baked into a collider as
// a container would, within the engine's default mesh budget, so assets whose
// mesh would not fit are fuzzed too: they must be given up, not crash.
#include "host/physics/CollisionMesh.h"
#include "voxels/VoxelEngineConfig.h"
#include "voxels/grid/NativeArray3dSerializer.h"
#include "voxels/grid/Utilities.h"
#include "voxels/meshing/BakeMeshJob.h"
#include "voxels/meshing/VoxelMesher.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace VoxelEngine;
    try {
        NativeArray3d<int> grid = NativeArray3dSerializer::Deserialize({data, size});
        if (grid.IsCreated()) {
            long long cells = (long long)grid.SizeX * grid.SizeY * grid.SizeZ;
            if (cells != grid.NativeArray.Length()) std::abort();
            const size_t budget = VoxelEngineConfigData::DefaultMaxMeshTriangles;
            Host::Mesh plain, optimized;
            const bool plainFits =
                GenerateVoxelMesh(grid.SizeX, grid.SizeY, grid.SizeZ, grid.NativeArray.Data(), plain, false, budget);
            const bool optimizedFits = GenerateOptimizedVoxelMesh(grid.SizeX, grid.SizeY, grid.SizeZ,
                                                                  grid.NativeArray.Data(), optimized, false, budget);
            // The two make the same quads: both fit or neither does, and one given up is empty.
            if (plainFits != optimizedFits || plain.indices.size() != optimized.indices.size()) std::abort();
            if (plain.indices.size() / 3 > budget || (!plainFits && !plain.vertices.empty())) std::abort();
            for (uint32_t index : optimized.indices)
                if (index >= optimized.vertices.size()) std::abort();
            if (optimizedFits) {
                BakeMeshJob bake = BakeMeshJob::From(optimized, false, budget);
                bake.Execute(0);
                if (!optimized.indices.empty() && (!bake.Result->Mesh || bake.Result->Mesh->Empty())) std::abort();
            }
        }
        grid.Dispose();
    } catch (const VoxelAssetError&) {}
    return 0;
}
