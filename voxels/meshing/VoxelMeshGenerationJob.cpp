/*
 * Runs the mesher over a job's cells once the sizes are known to fit; mismatched sizes leave an
 * empty mesh, and an exceeded triangle budget becomes an exception.
 */
#include "voxels/meshing/VoxelMeshGenerationJob.h"

#include "voxels/meshing/VoxelMesher.h"

namespace VoxelEngine {
bool VoxelMeshJobData::CellsFit() const {
    // Widened before multiplying: 2048 x 2048 x 1024 is 2^32, too big for a 32-bit int.
    return SizeX >= 0 && SizeY >= 0 && SizeZ >= 0 &&
           static_cast<long long>(SizeX) * SizeY * SizeZ <= static_cast<long long>(Voxels.Length());
}

void VoxelMeshGenerationJob::Execute() {
    if (!CellsFit()) {
        MeshData->Clear();
        return;
    }
    // On false the mesher has already emptied the mesh, so no partial one remains.
    if (!GenerateVoxelMesh(SizeX, SizeY, SizeZ, Voxels.Data(), *MeshData, false, MaxTriangles))
        throw MeshBudgetError(MaxTriangles);
}

void VoxelOptimizedMeshGenerationJob::Execute() {
    if (!CellsFit()) {
        MeshData->Clear();
        return;
    }
    if (!GenerateOptimizedVoxelMesh(SizeX, SizeY, SizeZ, Voxels.Data(), *MeshData, false, MaxTriangles))
        throw MeshBudgetError(MaxTriangles);
}

void VoxelMeshGenerationBatchJob::Execute(int index) {
    if (index < 0 || index >= Voxels.Length()) return;
    int& cell = Voxels[index];
    // A cell holding only flag bits becomes 0, which is empty.
    if (cell != 0) cell &= ~MeshFace::All;
}

} // namespace VoxelEngine
