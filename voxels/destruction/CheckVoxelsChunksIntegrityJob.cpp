/*
 * Counts one connected piece of a voxel grid by flood fill, zeroing cells as it counts them.
 * Execute finds the first solid cell, StartTrace queues it, and TraceWithStack drains the queue
 * while TryEnqueue adds solid neighbours that lie inside the grid.
 */
#include "voxels/destruction/CheckVoxelsChunksIntegrityJob.h"

namespace VoxelEngine {

void CheckVoxelsChunksIntegrityJob::Execute() {
    if (!Voxels.IsCreated()) return;
    for (int x = 0; x < Voxels.SizeX; ++x)
        for (int y = 0; y < Voxels.SizeY; ++y)
            for (int z = 0; z < Voxels.SizeZ; ++z) {
                if (Voxels(x, y, z) == 0) continue;
                int sum = 0;
                StartTrace(x, y, z, sum);
                Result = sum;
                // Only the first piece is measured; a grid without solid cells leaves Result as it
                // was.
                return;
            }
}

void CheckVoxelsChunksIntegrityJob::StartTrace(int i, int j, int k, int& sum) {
    TryEnqueue(i, j, k);
    TraceWithStack(sum);
}

void CheckVoxelsChunksIntegrityJob::TryEnqueue(int i, int j, int k) {
    if (Voxels.IsCoordsValid(i, j, k) && Voxels(i, j, k) != 0) Queue.push_back({i, j, k});
}

void CheckVoxelsChunksIntegrityJob::TraceWithStack(int& sum) {
    while (!Queue.empty()) {
        const Int3 cell = Queue.front();
        Queue.pop_front();
        int& value = Voxels(cell[0], cell[1], cell[2]);
        // Several neighbours can queue the same cell before it is taken out, so later entries are
        // skipped and not counted twice.
        if (value == 0) continue;
        value = 0;
        ++sum;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz)
                    if (dx != 0 || dy != 0 || dz != 0) TryEnqueue(cell[0] + dx, cell[1] + dy, cell[2] + dz);
    }
}

} // namespace VoxelEngine
