// A cell-by-cell greedy mesher written the slow, literal way: flags in the
// cells, one cell at a time. The fast mesher must produce exactly its
// vertices, colours and indices, in the same order.
#pragma once

#include "host/mesh/Mesh.h"

namespace VoxelEngine::Testing {

void ReferenceVoxelMesh(int sizeX, int sizeY, int sizeZ, int* cells, bool optimized, Host::Mesh& mesh);

} // namespace VoxelEngine::Testing
