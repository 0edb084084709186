// Feeds arbitrary bytes to the voxel asset reader: it must either return a
// grid that matches its sizes or throw VoxelAssetError, never anything else.
#include "voxels/grid/NativeArray3dSerializer.h"
#include "voxels/grid/Utilities.h"
#include "voxels/meshing/VoxelMesher.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace VoxelEngine;
    try {
        NativeArray3d<int> grid = NativeArray3dSerializer::Deserialize({data, size});
        if (grid.IsCreated()) {
            long long cells = (long long)grid.SizeX * grid.SizeY * grid.SizeZ;
            if (cells != grid.NativeArray.Length()) std::abort();
            // Mesh what was read, as a container would.
            if (cells <= 64 * 64 * 64) {
                Host::Mesh mesh;
                GenerateOptimizedVoxelMesh(grid.SizeX, grid.SizeY, grid.SizeZ, grid.NativeArray.Data(), mesh);
            }
        }
        grid.Dispose();
    } catch (const VoxelAssetError&) {}
    return 0;
}
