// The two mesh job schedulers: the plain one (four vertices per quad, normals
// computed after) and the optimized one (shared corners, no normals).
#pragma once

#include "host/jobs/JobSystem.h"
#include "voxels/meshing/IMeshGenerationJobScheduler.h"

namespace VoxelEngine {

class MeshGenerationJobsScheduler : public IMeshGenerationJobScheduler {
public:
    explicit MeshGenerationJobsScheduler(Host::JobSystem& jobs) : _jobs(jobs) {}
    Host::Routine Run(NativeArray3d<int> grid, Host::CancellationToken token, std::shared_ptr<Host::Mesh> mesh,
                      MeshJobResult& result) override;
    Host::JobHandle lastJobHandle;

private:
    Host::JobSystem& _jobs;
};

class OptimizedMeshGenerationJobsScheduler : public IMeshGenerationJobScheduler {
public:
    explicit OptimizedMeshGenerationJobsScheduler(Host::JobSystem& jobs) : _jobs(jobs) {}
    Host::Routine Run(NativeArray3d<int> grid, Host::CancellationToken token, std::shared_ptr<Host::Mesh> mesh,
                      MeshJobResult& result) override;
    Host::JobHandle lastJobHandle;

private:
    Host::JobSystem& _jobs;
};

} // namespace VoxelEngine
