/*
 * Runs one mesh build from cell copy to finished mesh, in a template that both schedulers share.
 * The main thread copies the cells and schedules the job, the job fills separate mesh data, and
 * the routine then swaps the arrays into the target mesh. Storage travels from one build to the
 * next through the scheduler's buffers. The routine holds references to the scheduler's members,
 * so the scheduler must outlive it.
 */
#include "voxels/meshing/MeshGenerationJobsScheduler.h"

#include "voxels/VoxelEngineConfig.h"
#include "voxels/meshing/VoxelMeshGenerationJob.h"
#include "voxels/meshing/VoxelMesher.h"

#include <algorithm>
#include <span>

namespace VoxelEngine {
namespace {

template <class Job, bool ComputeNormals>
Host::Routine RunMeshJob(Host::JobSystem& jobs, Host::JobHandle& lastJobHandle, MeshBuildBuffers& buffers,
                         NativeArray3d<int> grid, Host::CancellationToken token, std::shared_ptr<Host::Mesh> mesh,
                         MeshJobResult& result) {
    result = {};
    // The job owns what it touches (the cells' copy and the mesh data)
    // through its own handles too, so even a routine ended abruptly with its
    // owner leaves no worker writing into freed memory.
    std::shared_ptr<Host::Mesh> meshData = std::move(buffers.meshData);
    // The buffers were moved out, so a Run that starts while this one waits finds them empty and
    // allocates its own.
    if (!meshData) meshData = std::make_shared<Host::Mesh>();
    NativeArray<int> copy = std::move(buffers.cells);
    const std::span<const int> cells = grid.NativeArray.AsSpan();
    // Only the length has to match: grids of 4x4x4 and 2x4x8 both have 64 cells and can reuse one
    // array, since the job gets the dimensions separately.
    if (copy.IsCreated() && static_cast<size_t>(copy.Length()) == cells.size()) {
        std::copy(cells.begin(), cells.end(), copy.Data());
    } else {
        copy.Dispose();
        copy = grid.AllocateNativeDataCopy(Allocator::Persistent);
    }
    Job job{{grid.SizeX, grid.SizeY, grid.SizeZ, meshData, copy, VoxelEngineConfig::MaxMeshTriangles()}};
    // An unfinished earlier job becomes the dependency; otherwise the default handle means there
    // is none.
    Host::JobHandle after = lastJobHandle.IsCompleted() ? Host::JobHandle() : lastJobHandle;
    Host::JobHandle handle = jobs.Schedule([job]() mutable { job.Execute(); }, after);
    lastJobHandle = handle;

    co_await Host::WaitUntil([&] { return handle.IsCompleted() || token.IsCancellationRequested(); });

    // Cancellation can end the wait while the job still runs. Complete has to come before the
    // buffers are handed back, because the job uses them until it ends.
    handle.Complete();
    buffers.cells = std::move(copy);
    if (token.IsCancellationRequested()) {
        buffers.meshData = std::move(meshData);
        co_return;
    }
    // A failed build returns the cells but not its mesh data, so the next build allocates new mesh
    // data. The target mesh is left untouched.
    if (auto error = handle.Error()) {
        result.Error = error;
        co_return;
    }
    try {
        if (!mesh)
            mesh = std::make_shared<Host::Mesh>();
        else
            mesh->Clear();
        // Swapping hands over the finished arrays without copying their elements.
        mesh->vertices.swap(meshData->vertices);
        mesh->colors.swap(meshData->colors);
        mesh->indices.swap(meshData->indices);
        buffers.meshData = std::move(meshData); // the old arrays, for the next build
        // Normals and bounds derive from the new vertices, so both follow the swap. They run here
        // on the main thread, and an exception they throw ends up in result.Error.
        if constexpr (ComputeNormals) RecalculateNormals(*mesh);
        mesh->RecalculateBounds();
        result.Mesh = std::move(mesh);
    } catch (...) {
        result.Error = std::current_exception();
    }
}

} // namespace

Host::Routine MeshGenerationJobsScheduler::Run(NativeArray3d<int> grid, Host::CancellationToken token,
                                               std::shared_ptr<Host::Mesh> mesh, MeshJobResult& result) {
    return RunMeshJob<VoxelMeshGenerationJob, true>(_jobs, lastJobHandle, _buffers, std::move(grid), std::move(token),
                                                    std::move(mesh), result);
}

Host::Routine OptimizedMeshGenerationJobsScheduler::Run(NativeArray3d<int> grid, Host::CancellationToken token,
                                                        std::shared_ptr<Host::Mesh> mesh, MeshJobResult& result) {
    return RunMeshJob<VoxelOptimizedMeshGenerationJob, false>(_jobs, lastJobHandle, _buffers, std::move(grid),
                                                              std::move(token), std::move(mesh), result);
}

} // namespace VoxelEngine
