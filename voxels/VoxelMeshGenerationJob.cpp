/*
 * Runs the mesher on a job's cell array, or clears the mesh when the sizes do not fit that array,
 * and offers a batch job that resets one cell's face bits.
 */
#include "voxels/VoxelMeshGenerationJob.h"

#include "voxels/VoxelMesher.h"

namespace VoxelEngine {
namespace {
bool FitsCells(int sizeX, int sizeY, int sizeZ, const NativeArray<int>& cells) {
    // The product is taken in 64 bits: 2000 cells a side make 8,000,000,000, too many for an int.
    // A disposed array has length 0.
    return sizeX >= 0 && sizeY >= 0 && sizeZ >= 0 &&
           static_cast<long long>(sizeX) * sizeY * sizeZ <= static_cast<long long>(cells.Length());
}
} // namespace

void VoxelMeshGenerationJob::Execute() {
    if (!FitsCells(SizeX, SizeY, SizeZ, Voxels)) {
        MeshData->Clear();
        return;
    }
    GenerateVoxelMesh(SizeX, SizeY, SizeZ, Voxels.Data(), *MeshData);
}

void VoxelOptimizedMeshGenerationJob::Execute() {
    if (!FitsCells(SizeX, SizeY, SizeZ, Voxels)) {
        MeshData->Clear();
        return;
    }
    GenerateOptimizedVoxelMesh(SizeX, SizeY, SizeZ, Voxels.Data(), *MeshData);
}

void VoxelMeshGenerationBatchJob::Execute(int index) {
    if (index < 0 || index >= Voxels.Length())
        return;
    int& cell = Voxels[index];
    if (cell != 0)
        cell &= ~MeshFace::All;
}

} // namespace VoxelEngine
