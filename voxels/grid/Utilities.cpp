/*
 * Builds the mesh of a whole grid, plain or optimized, into the given mesh or a new one. Both
 * builders ask HasCells first, and a grid that fails the test gives an emptied mesh.
 */
#include "voxels/grid/Utilities.h"

#include "voxels/meshing/VoxelMesher.h"

namespace {
// Storage larger than the sizes need is accepted. The product is taken in 64 bits, since 2048 x
// 2048 x 1024 is 2^32 and would overflow int.
bool HasCells(const VoxelEngine::NativeArray3d<int>& grid) {
    return grid.IsCreated() && grid.SizeX >= 0 && grid.SizeY >= 0 && grid.SizeZ >= 0 &&
           static_cast<long long>(grid.SizeX) * grid.SizeY * grid.SizeZ <= grid.NativeArray.Length();
}
} // namespace

namespace VoxelEngine {

std::shared_ptr<Host::Mesh> Utilities::GenerateMesh(const NativeArray3d<int>& grid, std::shared_ptr<Host::Mesh> mesh) {
    if (!mesh) mesh = std::make_shared<Host::Mesh>();
    if (!HasCells(grid))
        mesh->Clear();
    else
        GenerateVoxelMesh(grid.SizeX, grid.SizeY, grid.SizeZ, grid.NativeArray.Data(), *mesh, true);
    RecalculateNormals(*mesh);
    mesh->RecalculateBounds();
    return mesh;
}

std::shared_ptr<Host::Mesh> Utilities::GenerateOptimizedMesh(const NativeArray3d<int>& grid,
                                                             std::shared_ptr<Host::Mesh> mesh) {
    if (!mesh) mesh = std::make_shared<Host::Mesh>();
    if (!HasCells(grid))
        mesh->Clear();
    else
        GenerateOptimizedVoxelMesh(grid.SizeX, grid.SizeY, grid.SizeZ, grid.NativeArray.Data(), *mesh, true);
    mesh->RecalculateBounds();
    return mesh;
}

} // namespace VoxelEngine
