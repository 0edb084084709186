// The demo city's voxel models, built in code: a few cars, props and
// building blocks. Sizes are in cells; the containers' transforms scale them.
#pragma once

#include "voxels/grid/NativeArray3d.h"

#include <string>
#include <vector>

namespace Kestrine::Tools {

struct VoxelModel {
    std::string name; // file name under Voxels/, without ".bytes"
    VoxelEngine::NativeArray3d<int> grid;
};

std::vector<VoxelModel> DemoVoxelModels();

} // namespace Kestrine::Tools
