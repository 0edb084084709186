// The rival of the voxel mesher in the benchmark: binary greedy meshing as
// publicly described. Solid cells become 64-bit columns along each axis (one
// cell of padding on both ends), faces are found by shifting a column
// against itself, the face bits are gathered into one 64-bit row set per
// face, slice and cell type, and each slice is merged greedily a row at a
// time. Its output is one packed 64-bit word per quad, per face, as the
// published meshers hand to a vertex-pulling shader. Grids of at most 62
// cells along each axis.
#pragma once

#include <cstdint>
#include <vector>

namespace VoxelBench {

struct BinaryGreedyQuads {
    // Per face (-x, +x, -y, +y, -z, +z): x, y, z, width, height (6 bits
    // each) and the cell type from bit 32.
    std::vector<uint64_t> faces[6];
    std::vector<int> types; // a cell's colour bits per type index
    static int X(uint64_t q) { return int(q & 63); }
    static int Y(uint64_t q) { return int((q >> 6) & 63); }
    static int Z(uint64_t q) { return int((q >> 12) & 63); }
    static int W(uint64_t q) { return int((q >> 18) & 63); }
    static int H(uint64_t q) { return int((q >> 24) & 63); }
    static int Type(uint64_t q) { return int(q >> 32); }
};

class BinaryGreedyMesher {
public:
    // Cells as the voxel engine keeps them: 0 empty, colour in bits 8-31.
    void Mesh(int sizeX, int sizeY, int sizeZ, const int* cells, BinaryGreedyQuads& out);

private:
    int TypeOf(int cell, BinaryGreedyQuads& out);
    std::vector<uint64_t> _columns; // [axis][v][u] along the axis, padded
    std::vector<uint64_t> _planes;  // [type][face][slice][row]: face bits of one slice
    int _lastColour = 0, _lastType = -1;
};

} // namespace VoxelBench
