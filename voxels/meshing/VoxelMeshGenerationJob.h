// The worker-thread mesh jobs. Each works on its own copy of the cells
// (Voxels, which it fills with scratch flags) and writes MeshData; the
// scheduler that made the job owns both and frees them once it completed.
#pragma once

#include "host/mesh/Mesh.h"
#include "voxels/grid/NativeArray.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace VoxelEngine {

// What every mesh job works on: the grid's sizes, its cells' copy and the
// mesh it writes.
struct VoxelMeshJobData {
    int SizeX = 0;
    int SizeY = 0;
    int SizeZ = 0;
    std::shared_ptr<Host::Mesh> MeshData;
    NativeArray<int> Voxels;
    // Past this many triangles the job gives up with MeshBudgetError.
    size_t MaxTriangles = SIZE_MAX;

    // Whether the sizes fit the cells (a job given less meshes nothing).
    bool CellsFit() const;
};

// Four vertices per quad; the scheduler has the normals computed afterwards.
struct VoxelMeshGenerationJob : VoxelMeshJobData {

    void Execute();
};

// Quads of one start cell share corners; no normals.
struct VoxelOptimizedMeshGenerationJob : VoxelMeshJobData {

    void Execute();
};

// Clears the scratch flags of the solid cells of one batch of indices.
// Nothing schedules it: the mesh jobs clear the flags themselves.
struct VoxelMeshGenerationBatchJob : VoxelMeshJobData {

    void Execute(int index);
};

} // namespace VoxelEngine
