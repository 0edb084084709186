// Builds a grid's mesh on a worker: Run copies the cells, schedules the mesh
// job after the scheduler's previous one (so one owner's builds stay in
// order), polls it once per frame and hands back the finished mesh.
#pragma once

#include "host/mesh/Mesh.h"
#include "host/tasks/CancellationToken.h"
#include "host/tasks/Routine.h"
#include "voxels/grid/NativeArray3d.h"

#include <exception>
#include <memory>

namespace VoxelEngine {

struct MeshJobResult {
    std::shared_ptr<Host::Mesh> Mesh; // null when the token was cancelled
    std::exception_ptr Error;         // the job's or the apply step's error
};

class IMeshGenerationJobScheduler {
public:
    virtual ~IMeshGenerationJobScheduler() = default;
    // A routine for co_await on the main thread. The caller keeps the grid;
    // mesh (may be null) is cleared and refilled. result is written when the
    // routine ends and must outlive it.
    virtual Host::Routine Run(NativeArray3d<int> grid, Host::CancellationToken token, std::shared_ptr<Host::Mesh> mesh,
                              MeshJobResult& result) = 0;
};

} // namespace VoxelEngine
