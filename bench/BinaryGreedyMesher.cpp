#include "BinaryGreedyMesher.h"

#include <algorithm>
#include <cstring>

namespace VoxelBench {

int BinaryGreedyMesher::TypeOf(int cell, BinaryGreedyQuads& out) {
    const int colour = int(unsigned(cell) >> 8);
    if (colour == _lastColour && _lastType >= 0) return _lastType;
    auto it = std::find(out.types.begin(), out.types.end(), colour);
    _lastType = int(it - out.types.begin());
    if (it == out.types.end()) out.types.push_back(colour);
    _lastColour = colour;
    return _lastType;
}

void BinaryGreedyMesher::Mesh(int sx, int sy, int sz, const int* cells, BinaryGreedyQuads& out) {
    for (auto& f : out.faces) f.clear();
    out.types.clear();
    _lastType = -1;
    const int px = sx + 2, py = sy + 2, pz = sz + 2;
    // Columns along x (indexed y, z), along y (x, z), along z (x, y); bit = coordinate + 1.
    const size_t colsX = size_t(py) * pz, colsY = size_t(px) * pz, colsZ = size_t(px) * py;
    _columns.assign(colsX + colsY + colsZ, 0);
    uint64_t* alongX = _columns.data();
    uint64_t* alongY = alongX + colsX;
    uint64_t* alongZ = alongY + colsY;
    for (int z = 0; z < sz; ++z)
        for (int y = 0; y < sy; ++y) {
            const size_t at = size_t(sx) * (y + size_t(sy) * z);
            uint64_t column = 0; // along x, kept in a register
            uint64_t* __restrict ys = alongY + 1 + size_t(px) * (z + 1);
            uint64_t* __restrict zs = alongZ + 1 + size_t(px) * (y + 1);
            for (int x = 0; x < sx; ++x) {
                const int cell = cells[at + x];
                const uint64_t solid = (cell & ~0x3F) != 0;
                column |= solid << (x + 1);
                ys[x] |= solid << (y + 1);
                zs[x] |= solid << (z + 1);
            }
            alongX[(y + 1) + size_t(py) * (z + 1)] = column;
        }
    // Planes per face: slices along the face's axis, rows along a second axis, bits along the third.
    // -x/+x: slice x, row y, bits z; -y/+y: slice y, row x, bits z; -z/+z: slice z, row x, bits y.
    const int slices[3] = {sx, sy, sz}, rows[3] = {sy, sx, sx};
    size_t faceSize[6], faceBase[6], total = 0;
    for (int f = 0; f < 6; ++f) {
        faceSize[f] = size_t(slices[f / 2]) * rows[f / 2];
        faceBase[f] = total;
        total += faceSize[f];
    }
    _planes.assign(total, 0);
    // One plane set per type, added as types turn up.
    auto plane = [&](int type, int face) {
        if (_planes.size() < size_t(type + 1) * total) _planes.resize(size_t(type + 1) * total, 0);
        return _planes.data() + size_t(type) * total + faceBase[face];
    };
    // Types are looked up for face cells only; neighbours mostly share one.
    auto typeAt = [&](int x, int y, int z) {
        const int cell = cells[x + size_t(sx) * (y + size_t(sy) * z)];
        return int(unsigned(cell) >> 8) == _lastColour && _lastType >= 0 ? _lastType : TypeOf(cell, out);
    };
    const uint64_t strip = ~uint64_t{0} >> 1; // drop the low padding bit after the shift
    // Faces by shifts of each column against itself; the bits go to the slice of the face.
    for (int z = 0; z < sz; ++z)
        for (int y = 0; y < sy; ++y) {
            const uint64_t col = alongX[(y + 1) + size_t(py) * (z + 1)];
            for (int side = 0; side < 2; ++side) {
                uint64_t faces = ((side ? col & ~(col >> 1) : col & ~(col << 1)) >> 1) & strip;
                for (; faces; faces &= faces - 1) {
                    const int x = __builtin_ctzll(faces);
                    plane(typeAt(x, y, z), side)[size_t(x) * sy + y] |= uint64_t{1} << z;
                }
            }
        }
    for (int z = 0; z < sz; ++z)
        for (int x = 0; x < sx; ++x) {
            const uint64_t col = alongY[(x + 1) + size_t(px) * (z + 1)];
            for (int side = 0; side < 2; ++side) {
                uint64_t faces = ((side ? col & ~(col >> 1) : col & ~(col << 1)) >> 1) & strip;
                for (; faces; faces &= faces - 1) {
                    const int y = __builtin_ctzll(faces);
                    plane(typeAt(x, y, z), 2 + side)[size_t(y) * sx + x] |= uint64_t{1} << z;
                }
            }
        }
    for (int y = 0; y < sy; ++y)
        for (int x = 0; x < sx; ++x) {
            const uint64_t col = alongZ[(x + 1) + size_t(px) * (y + 1)];
            for (int side = 0; side < 2; ++side) {
                uint64_t faces = ((side ? col & ~(col >> 1) : col & ~(col << 1)) >> 1) & strip;
                for (; faces; faces &= faces - 1) {
                    const int z = __builtin_ctzll(faces);
                    plane(typeAt(x, y, z), 4 + side)[size_t(z) * sx + x] |= uint64_t{1} << y;
                }
            }
        }
    // Greedy merge: a run of bits in a row, grown over the following rows that hold all of it.
    const int types = int(_planes.size() / total);
    for (int type = 0; type < types; ++type)
        for (int f = 0; f < 6; ++f) {
            uint64_t* p = plane(type, f);
            const int n = rows[f / 2];
            std::vector<uint64_t>& quads = out.faces[f];
            for (int s = 0; s < slices[f / 2]; ++s) {
                uint64_t* slice = p + size_t(s) * n;
                for (int r = 0; r < n; ++r) {
                    for (uint64_t bits = slice[r]; bits;) {
                        const int start = __builtin_ctzll(bits);
                        const int width = __builtin_ctzll(~(bits >> start));
                        const uint64_t mask = (width == 64 ? ~uint64_t{0} : (uint64_t{1} << width) - 1) << start;
                        bits &= ~mask;
                        int height = 1;
                        while (r + height < n && (slice[r + height] & mask) == mask) {
                            slice[r + height] &= ~mask;
                            ++height;
                        }
                        // Back to cell coordinates: slice, row and bit per face axis.
                        uint64_t x, y, z;
                        if (f < 2)
                            x = uint64_t(s), y = uint64_t(r), z = uint64_t(start);
                        else if (f < 4)
                            x = uint64_t(r), y = uint64_t(s), z = uint64_t(start);
                        else
                            x = uint64_t(r), y = uint64_t(start), z = uint64_t(s);
                        quads.push_back(x | y << 6 | z << 12 | uint64_t(width) << 18 | uint64_t(height) << 24 |
                                        uint64_t(type) << 32);
                    }
                }
            }
        }
}

} // namespace VoxelBench
