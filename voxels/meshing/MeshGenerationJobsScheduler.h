// The two mesh job schedulers: the plain one (four vertices per quad, normals
// computed after) and the optimized one (shared corners, no normals).
#pragma once

#include "host/jobs/JobSystem.h"
#include "voxels/meshing/IMeshGenerationJobScheduler.h"

namespace VoxelEngine {

// What one build leaves for the next of the same scheduler: the cells' copy
// and the mesh data that the finished mesh swapped its old arrays into, so a
// rebuild of an object of the same size reuses their storage. A build that
// finds them taken (another one runs) makes its own.
struct MeshBuildBuffers {
    std::shared_ptr<Host::Mesh> meshData;
    NativeArray<int> cells;
};

class MeshGenerationJobsScheduler : public IMeshGenerationJobScheduler {
public:
    explicit MeshGenerationJobsScheduler(Host::JobSystem& jobs) : _jobs(jobs) {}
    Host::Routine Run(NativeArray3d<int> grid, Host::CancellationToken token, std::shared_ptr<Host::Mesh> mesh,
                      MeshJobResult& result) override;
    Host::JobHandle lastJobHandle;

private:
    Host::JobSystem& _jobs;
    MeshBuildBuffers _buffers;
};

class OptimizedMeshGenerationJobsScheduler : public IMeshGenerationJobScheduler {
public:
    explicit OptimizedMeshGenerationJobsScheduler(Host::JobSystem& jobs) : _jobs(jobs) {}
    Host::Routine Run(NativeArray3d<int> grid, Host::CancellationToken token, std::shared_ptr<Host::Mesh> mesh,
                      MeshJobResult& result) override;
    Host::JobHandle lastJobHandle;

private:
    Host::JobSystem& _jobs;
    MeshBuildBuffers _buffers;
};

} // namespace VoxelEngine
