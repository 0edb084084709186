// Measures the 26-connected piece that holds a grid's first solid cell (x
// outermost, z innermost): cells touching by a face, an edge or a corner
// belong together. Works on a private copy, which it empties as it goes.
#pragma once

#include "voxels/destruction/DamageVoxelsJob.h"

#include <deque>

namespace VoxelEngine {

struct CheckVoxelsChunksIntegrityJob {
    NativeArray3d<int> Voxels;
    int Result = 0;
    std::deque<Int3> Queue;

    void Execute();

private:
    void StartTrace(int i, int j, int k, int& sum);
    void TryEnqueue(int i, int j, int k);
    void TraceWithStack(int& sum);
};

} // namespace VoxelEngine
