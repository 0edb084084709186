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

// One cluster of the demo's cluster tower: its object name, its model, its
// place in cells under the tower (one cell is one unit there) and whether it
// is anchored; the share of its cells a hit must take to collapse it, and
// whether a breakable stone ledge juts out of it (a hit on the ledge is a
// hit on the cluster too).
struct ClusterPart {
    std::string name;
    std::string model;
    int position[3];
    bool isFixed;
    int collapsePercents;
    bool ledge;
};

std::vector<ClusterPart> ClusterTowerParts();

} // namespace Kestrine::Tools
