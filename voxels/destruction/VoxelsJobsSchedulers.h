// The schedulers of the damage and integrity jobs. The damage job carves the
// caller's grid and is completed at once; the integrity job reads a copy and
// is polled once per frame.
#pragma once

#include "host/jobs/JobSystem.h"
#include "host/tasks/Routine.h"
#include "voxels/destruction/DamageVoxelsJob.h"

#include <memory>
#include <vector>

namespace VoxelEngine {

class VoxelsDamageJobsScheduler {
public:
    explicit VoxelsDamageJobsScheduler(Host::JobSystem& jobs) : _jobs(jobs) {}
    // The removed cells, in the sphere's order; the grid is written in place.
    std::vector<VoxelData> Run(NativeArray3d<int> voxels, int radius, Int3 localPoint);

private:
    Host::JobSystem& _jobs;
};

class VoxelsIntegrityJobsScheduler {
public:
    explicit VoxelsIntegrityJobsScheduler(Host::JobSystem& jobs) : _jobs(jobs) {}
    // Sets result (which must outlive the routine) to whether the piece of the
    // first solid cell holds at least integralCount cells.
    Host::Routine Run(NativeArray3d<int> voxels, int integralCount, std::shared_ptr<bool> result);

private:
    Host::JobSystem& _jobs;
};

} // namespace VoxelEngine
