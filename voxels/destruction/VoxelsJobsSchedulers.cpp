/*
 * Both runs share one pattern, schedule a job held by a shared pointer, complete its handle and
 * rethrow a worker's exception to the caller, but the damage run blocks its thread while the
 * integrity run suspends its routine.
 */
#include "voxels/destruction/VoxelsJobsSchedulers.h"

#include "voxels/destruction/CheckVoxelsChunksIntegrityJob.h"

namespace VoxelEngine {

std::vector<VoxelData> VoxelsDamageJobsScheduler::Run(NativeArray3d<int> voxels, int radius, Int3 localPoint) {
    auto removed = std::make_shared<std::vector<VoxelData>>();
    // The job writes through a raw pointer to removed, which stays valid because Complete returns
    // before this function lets go of the vector.
    auto job = std::make_shared<DamageVoxelsJob>(DamageVoxelsJob{radius, localPoint, std::move(voxels), removed.get()});
    Host::JobHandle handle = _jobs.Schedule([job] { job->Execute(); });
    handle.Complete();
    if (auto error = handle.Error()) std::rethrow_exception(error);
    return std::move(*removed);
}

Host::Routine VoxelsIntegrityJobsScheduler::Run(NativeArray3d<int> voxels, int integralCount,
                                                std::shared_ptr<bool> result) {
    // The job owns its copy: a check outlives the object that asked for it.
    auto job = std::make_shared<CheckVoxelsChunksIntegrityJob>();
    job->Voxels = voxels.IsCreated() ? voxels.Copy(Allocator::Persistent) : NativeArray3d<int>();
    Host::JobHandle handle = _jobs.Schedule([job] { job->Execute(); });
    co_await Host::WaitUntil([&] { return handle.IsCompleted(); });
    handle.Complete();
    // A failed check throws here, so result keeps whatever value the caller put in it.
    if (auto error = handle.Error()) std::rethrow_exception(error);
    *result = job->Result >= integralCount;
    job->Voxels.Dispose();
}

} // namespace VoxelEngine
