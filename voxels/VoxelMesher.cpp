/*
 * Turns a grid of coloured cells into a triangle mesh by merging faces of equal colour into
 * rectangles. Generate first builds SolidMasks, which also clears the face bits in the cells, then
 * scans for solid cells with an exposed side, lets MergeRect grow a rectangle for each face still
 * open and passes it to an emitter. The face bits are working state in the caller's own array: a
 * set bit means that a neighbour hides the face or a quad already covers it. The mesh is complete
 * once the emitter's MeshWriter is destroyed. Normals are left empty; RecalculateNormals fills
 * them in a separate call.
 */
#include "voxels/VoxelMesher.h"

#include "voxels/Utilities.h"

#include <algorithm>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <vector>

namespace VoxelEngine {
namespace {

using Host::Vector3;

// A cell's index is x + strideY * y + strideZ * z. In a grid of 4 x 3 x 2 the strides are 4 and
// 12, so cell (1, 2, 1) is number 1 + 8 + 12 = 21.
struct Grid {
    int* cells;
    int sizeX, sizeY, sizeZ;
    int strideY, strideZ;
};

// Cells along one axis from the start cell that the face's quad may take:
// solid, the face still open, and the start cell's colour.
inline bool CanMerge(int cell, int start, int bit) {
    const auto c = static_cast<uint32_t>(cell);
    // The shift drops the low eight bits, so face bits do not count as a colour difference:
    // 0x123401 and 0x123400 match. Plain & evaluates all three tests without a branch.
    return (c != 0) & ((c & uint32_t(bit)) == 0) & (((c ^ static_cast<uint32_t>(start)) >> 8) == 0);
}

// Whether all of count cells from row (contiguous) may join the quad.
inline bool RunMerges(const int* row, int count, int startCell, int bit) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i start = _mm_set1_epi32(startCell), faceBit = _mm_set1_epi32(bit),
                  colourBits = _mm_set1_epi32(~0xFF), zero = _mm_setzero_si128();
    // Tests four cells at once with the same rules as CanMerge. Each passing cell gives four set
    // bits in the byte mask, so 0xFFFF means that all four pass, and a failing first cell alone
    // gives 0xFFF0.
    for (; i + 4 <= count; i += 4) {
        const __m128i cells = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        const __m128i sameColour = _mm_cmpeq_epi32(_mm_and_si128(_mm_xor_si128(cells, start), colourBits), zero);
        const __m128i open = _mm_cmpeq_epi32(_mm_and_si128(cells, faceBit), zero);
        const __m128i empty = _mm_cmpeq_epi32(cells, zero);
        if (_mm_movemask_epi8(_mm_andnot_si128(empty, _mm_and_si128(sameColour, open))) != 0xFFFF)
            return false;
    }
#endif
    // Takes what is left after the groups of four, two cells of a run of ten, or the whole run
    // where SSE2 is not available.
    for (; i < count; ++i)
        if (!CanMerge(row[i], startCell, bit))
            return false;
    return true;
}

// The same test for cells that lie stride apart in memory and so cannot be loaded as one block.
inline bool StridedRunMerges(const int* row, int count, int stride, int startCell, int bit) {
    for (int i = 0; i < count; ++i)
        if (!CanMerge(row[i * stride], startCell, bit))
            return false;
    return true;
}

// Greedy rectangle from cell index `start` along axis A (stride, room) and
// then axis B; marks the face bit on every cell it takes. The height is the
// first row along B where any cell of the width fails, the same as the
// shortest column.
inline void MergeRect(const Grid& g, int start, int bit, int strideA, int roomA, int strideB, int roomB, int& width,
                      int& height) {
    int* cells = g.cells;
    const int startCell = cells[start];
    // Width starts at 1 because the caller has already found the start cell's face open. roomA
    // stops the run at the grid's edge; without it the next index would lead into the following
    // row.
    int w = 1;
    while (w < roomA && CanMerge(cells[start + w * strideA], startCell, bit))
        ++w;
    int h = 1;
    for (; h < roomB; ++h) {
        const int* row = cells + start + h * strideB;
        // Width is settled before height and never shrinks: if four cells merge in the first row
        // but only three in the second, the result is 4 x 1.
        if (!(strideA == 1 ? RunMerges(row, w, startCell, bit) : StridedRunMerges(row, w, strideA, startCell, bit)))
            break;
    }
    // Both branches mark the same cells; they differ in which axis is the inner loop, so that it
    // takes the smaller steps through memory.
    if (strideA <= strideB) {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                cells[start + i * strideA + j * strideB] |= bit;
    } else {
        for (int i = 0; i < w; ++i)
            for (int j = 0; j < h; ++j)
                cells[start + i * strideA + j * strideB] |= bit;
    }
    width = w;
    height = h;
}

inline Host::Color CellColor(int cell) {
    Color32 c = Utilities::VoxelColor(cell);
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f};
}

// Appends to the mesh's arrays without the per-element bookkeeping of
// push_back: the arrays keep their old length as room (no re-initialising
// when a mesh is rebuilt) and are cut to the real size at the end.
class MeshWriter {
public:
    // Normals and bounds of the earlier geometry are dropped at once, while the old vertices stay
    // as room to be overwritten.
    explicit MeshWriter(Host::Mesh& mesh) : _mesh(mesh) {
        _mesh.normals.clear();
        _mesh.bounds = {};
    }
    // The cut to the real size happens here, so the mesh must not be read while the writer lives.
    // A writer that added nothing leaves an empty mesh.
    ~MeshWriter() {
        _mesh.vertices.resize(_vertexCount);
        _mesh.colors.resize(_vertexCount);
        _mesh.indices.resize(_indexCount);
        _mesh.MarkChanged();
    }
    uint32_t VertexCount() const { return static_cast<uint32_t>(_vertexCount); }
    // The reference is good only until the next AddVertices, which may move the array.
    const Vector3& Position(size_t index) const { return _mesh.vertices[index]; }

    // Room for n more vertices; returns the first.
    size_t AddVertices(size_t n, const Host::Color& color) {
        if (_vertexCount + n > _mesh.vertices.size()) {
            // Growing to twice the need keeps resizes rare: the first four vertices make room for
            // 256, and the next four after those make room for 520.
            size_t size = std::max<size_t>(256, 2 * (_vertexCount + n));
            _mesh.vertices.resize(size);
            _mesh.colors.resize(size);
        }
        size_t first = _vertexCount;
        Host::Color* c = _mesh.colors.data() + first;
        for (size_t i = 0; i < n; ++i)
            c[i] = color;
        _vertexCount += n;
        return first;
    }
    Vector3* Vertices(size_t first) { return _mesh.vertices.data() + first; }
    uint32_t* AddIndices(size_t n) {
        // The starting room of 384 indices matches 256 vertices in the plain emitter: 64 quads
        // with four vertices and six indices each.
        if (_indexCount + n > _mesh.indices.size())
            _mesh.indices.resize(std::max<size_t>(384, 2 * (_indexCount + n)));
        uint32_t* out = _mesh.indices.data() + _indexCount;
        _indexCount += n;
        return out;
    }

private:
    Host::Mesh& _mesh;
    size_t _vertexCount = 0;
    size_t _indexCount = 0;
};

// Gives each quad four vertices of its own, so neighbouring quads share none and
// RecalculateNormals yields flat faces.
class PlainEmitter {
public:
    explicit PlainEmitter(Host::Mesh& mesh) : _out(mesh) {}
    void BeginCell(const Host::Color& color) { _color = color; }

    // The quad's lowest corner is at the start cell. w runs along x and h along z for the two Y
    // faces, and w along x and h along y for the two Z faces.
    void Quad(int face, float x, float y, float z, float w, float h) {
        const size_t first = _out.AddVertices(4, _color);
        const auto base = static_cast<uint32_t>(first);
        Vector3* v = _out.Vertices(first);
        const uint8_t* tris;
        // The orders differ because the corners are listed differently per face. With them cross(b
        // - a, c - a) points out of the solid on all six sides, which RecalculateNormals relies
        // on; swapping two entries would turn a triangle inside out.
        static constexpr uint8_t negY[] = {2, 1, 0, 1, 3, 0}, posY[] = {0, 1, 2, 0, 3, 1}, negZ[] = {0, 1, 2, 3, 0, 2},
                                 posZ[] = {0, 1, 2, 1, 3, 2}, negX[] = {0, 1, 2, 3, 0, 2}, posX[] = {0, 1, 2, 0, 3, 1};
        switch (face) {
        case MeshFace::NegY:
            v[0] = {x + w, y, z + h}, v[1] = {x, y, z}, v[2] = {x, y, z + h}, v[3] = {x + w, y, z};
            tris = negY;
            break;
        case MeshFace::PosY:
            v[0] = {x + w, y + 1, z + h}, v[1] = {x, y + 1, z}, v[2] = {x, y + 1, z + h}, v[3] = {x + w, y + 1, z};
            tris = posY;
            break;
        case MeshFace::NegZ:
            v[0] = {x + w, y + h, z}, v[1] = {x + w, y, z}, v[2] = {x, y, z}, v[3] = {x, y + h, z};
            tris = negZ;
            break;
        case MeshFace::PosZ:
            v[0] = {x + w, y + h, z + 1}, v[1] = {x, y + h, z + 1}, v[2] = {x + w, y, z + 1}, v[3] = {x, y, z + 1};
            tris = posZ;
            break;
        case MeshFace::NegX: // w runs along z, h along y
            v[0] = {x, y, z}, v[1] = {x, y, z + w}, v[2] = {x, y + h, z + w}, v[3] = {x, y + h, z};
            tris = negX;
            break;
        default:
            v[0] = {x + 1, y, z}, v[1] = {x + 1, y + h, z + w}, v[2] = {x + 1, y, z + w}, v[3] = {x + 1, y + h, z};
            tris = posX;
            break;
        }
        uint32_t* index = _out.AddIndices(6);
        // The table counts from the quad's first vertex, so the third quad's entries are shifted
        // by 8.
        for (int i = 0; i < 6; ++i)
            index[i] = base + tris[i];
    }

private:
    MeshWriter _out;
    Host::Color _color{};
};

// Corner slots 0..7 = (x bit << 2) | (y bit << 1) | z bit of the quad's corner.
class OptimizedEmitter {
public:
    explicit OptimizedEmitter(Host::Mesh& mesh) : _out(mesh) {}

    // Corners are shared only among quads that start at the same cell, as the colour is stored per
    // vertex. A lone cube takes 4 + 4 + 3 + 0 + 2 + 2 = 15 vertices in the order of the faces,
    // where PlainEmitter takes 24.
    void BeginCell(const Host::Color& color) {
        _color = color;
        std::fill(std::begin(_slots), std::end(_slots), -1);
        _keptWidth = _keptHeight = -1;
    }

    void Quad(int face, float x, float y, float z, float w, float h) {
        const int iw = static_cast<int>(w), ih = static_cast<int>(h);
        switch (face) {
        case MeshFace::NegY:
            Clear({0b000, 0b001, 0b101, 0b100});
            Slot(0b000, Vector3{x, y, z});
            Slot(0b001, Vector3{x, y, z + h});
            Slot(0b101, Vector3{x + w, y, z + h});
            Slot(0b100, Vector3{x + w, y, z});
            Triangles(0b000, 0b100, 0b001, 0b100, 0b101, 0b001);
            break;
        case MeshFace::PosY:
            Clear({0b010, 0b011, 0b111, 0b110});
            Slot(0b010, Vector3{x, y + 1, z});
            Slot(0b011, Vector3{x, y + 1, z + h});
            Slot(0b111, Vector3{x + w, y + 1, z + h});
            Slot(0b110, Vector3{x + w, y + 1, z});
            Triangles(0b010, 0b011, 0b110, 0b011, 0b111, 0b110);
            break;
        case MeshFace::NegZ:
            // Slot 0b000 is left out, so a corner made by the NegY quad can serve here as well.
            Clear({0b100, 0b110, 0b010});
            Slot(0b000, Vector3{x, y, z});
            Slot(0b010, Vector3{x, y + h, z});
            Slot(0b110, Vector3{x + w, y + h, z});
            Slot(0b100, Vector3{x + w, y, z});
            Triangles(0b000, 0b010, 0b110, 0b110, 0b100, 0b000);
            _keptWidth = iw;
            _keptHeight = ih;
            break;
        case MeshFace::PosZ:
            // The far corners are reused only if this quad is as wide and as high as the NegZ one.
            // A kept size of -1, when the cell had no NegZ quad, never matches.
            if (iw != _keptWidth)
                Clear({0b111, 0b101});
            if (ih != _keptHeight)
                Clear({0b111, 0b011});
            // The two X faces compare their height with the last Z quad drawn: this one if there
            // is one, otherwise the NegZ quad.
            _keptHeight = ih;
            Slot(0b011, Vector3{x, y + h, z + 1});
            Slot(0b111, Vector3{x + w, y + h, z + 1});
            Slot(0b101, Vector3{x + w, y, z + 1});
            Slot(0b001, Vector3{x, y, z + 1});
            Triangles(0b011, 0b001, 0b101, 0b111, 0b011, 0b101);
            break;
        case MeshFace::NegX: // w runs along z, h along y
            if (ih != _keptHeight)
                Clear({0b010, 0b011});
            // The edge at z + w gets new vertices even where a corner there already exists; only
            // the edge at z can be shared.
            Clear({0b001, 0b011});
            Slot(0b000, Vector3{x, y, z});
            Slot(0b010, Vector3{x, y + h, z});
            Slot(0b011, Vector3{x, y + h, z + w});
            Slot(0b001, Vector3{x, y, z + w});
            Triangles(0b000, 0b001, 0b011, 0b000, 0b011, 0b010);
            break;
        default:
            if (ih != _keptHeight)
                Clear({0b111, 0b110});
            Clear({0b111, 0b101});
            Slot(0b100, Vector3{x + 1, y, z});
            Slot(0b110, Vector3{x + 1, y + h, z});
            Slot(0b111, Vector3{x + 1, y + h, z + w});
            Slot(0b101, Vector3{x + 1, y, z + w});
            Triangles(0b100, 0b110, 0b111, 0b101, 0b100, 0b111);
            break;
        }
    }

private:
    // Only forgets the vertices for reuse; they stay in the mesh for the triangles already using
    // them.
    void Clear(std::initializer_list<int> slots) {
        for (int s : slots)
            _slots[s] = -1;
    }
    // The slot's vertex when it sits exactly at pos, else a new vertex there.
    // Reusing a corner from another position would tear a hole in the mesh.
    void Slot(int slot, const Vector3& pos) {
        int index = _slots[slot];
        // Exact comparison works because the coordinates are sums of whole numbers, which a float
        // holds exactly at grid sizes.
        if (index >= 0 && _out.Position(index) == pos)
            return;
        size_t first = _out.AddVertices(1, _color);
        *_out.Vertices(first) = pos;
        _slots[slot] = static_cast<int>(first);
    }
    // The quad's two triangles, corners named by slot.
    void Triangles(int a, int b, int c, int d, int e, int f) {
        uint32_t* index = _out.AddIndices(6);
        index[0] = uint32_t(_slots[a]), index[1] = uint32_t(_slots[b]), index[2] = uint32_t(_slots[c]);
        index[3] = uint32_t(_slots[d]), index[4] = uint32_t(_slots[e]), index[5] = uint32_t(_slots[f]);
    }

    MeshWriter _out;
    Host::Color _color{};
    int _slots[8];
    int _keptWidth = -1, _keptHeight = -1;
};

// Which cells of one row along z are solid, 64 per word: the scan reads
// neighbours from these instead of the cells, and skips empty space and
// buried cells (all six neighbours solid) a word at a time.
struct SolidMasks {
    // Rounded up: 64 cells along z need one word, 65 need two.
    int words; // per row
    int sizeX, sizeY;
    std::vector<uint64_t> bits; // rows of (sizeX + 2) x (sizeY + 2), a zero border all round

    // Also clears bits 0-5 of every cell: for a solid cell that is the
    // scratch reset, an empty one stays 0, and a cell holding only flag bits
    // becomes empty.
    SolidMasks(int sx, int sy, int sz, int* cells)
        : words((sz + 63) / 64), sizeX(sx), sizeY(sy), bits(size_t(sx + 2) * (sy + 2) * words, 0) {
        for (int z = 0; z < sz; ++z) {
            const int shift = z & 63;
            for (int y = 0; y < sy; ++y) {
                int* __restrict row = cells + size_t(sx) * (y + size_t(sy) * z);
                // The offset skips the border: with sizeX 4 and one word per row, cell (0, 0)
                // starts at word 1 + 6 = 7, which is also what Row(0, 0) returns.
                uint64_t* __restrict word = bits.data() + (size_t(1) + size_t(sx + 2) * (y + 1)) * words + (z >> 6);
                // With one word per row the words of neighbouring x lie side by side, so several
                // can be updated together; with more words they are words apart.
                if (words == 1) {
                    int x = 0;
#if defined(__SSE2__)
                    const __m128i flags = _mm_set1_epi32(~MeshFace::All), zero = _mm_setzero_si128();
                    const __m128i bit = _mm_set1_epi64x(static_cast<long long>(uint64_t{1} << shift));
                    for (; x + 4 <= sx; x += 4) {
                        __m128i c = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)), flags);
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), c);
                        const __m128i solid = _mm_andnot_si128(_mm_cmpeq_epi32(c, zero), _mm_set1_epi32(-1));
                        auto* out = reinterpret_cast<__m128i*>(word + x);
                        // Unpacking a register with itself widens each 32-bit result to 64 bits,
                        // so the masks of four cells fill the words of four rows in two stores. OR
                        // keeps the bits set by earlier z layers.
                        _mm_storeu_si128(out, _mm_or_si128(_mm_loadu_si128(out), _mm_and_si128(_mm_unpacklo_epi32(solid, solid), bit)));
                        _mm_storeu_si128(out + 1, _mm_or_si128(_mm_loadu_si128(out + 1), _mm_and_si128(_mm_unpackhi_epi32(solid, solid), bit)));
                    }
#endif
                    for (; x < sx; ++x) {
                        const int cell = row[x] & ~MeshFace::All;
                        row[x] = cell;
                        word[x] |= uint64_t(cell != 0) << shift;
                    }
                } else {
                    for (int x = 0; x < sx; ++x) {
                        const int cell = row[x] & ~MeshFace::All;
                        row[x] = cell;
                        word[size_t(x) * words] |= uint64_t(cell != 0) << shift;
                    }
                }
            }
        }
    }
    // -1 and size are the zero border: outside the grid.
    const uint64_t* Row(int x, int y) const { return bits.data() + (size_t(x + 1) + size_t(sizeX + 2) * (y + 1)) * words; }
};

// z picks word z / 64 and a bit within it: 70 is bit 6 of word 1. The caller keeps z inside the
// grid.
inline bool Bit(const uint64_t* row, int z) { return (row[z >> 6] >> (z & 63)) & 1; }

template <typename Emitter>
void Generate(int sizeX, int sizeY, int sizeZ, int* cells, Host::Mesh& mesh) {
    // Made before the size check so that an empty grid or a null cell pointer also leaves the mesh
    // empty instead of keeping its old geometry.
    Emitter emit(mesh);
    if (sizeX <= 0 || sizeY <= 0 || sizeZ <= 0 || !cells)
        return;
    const Grid g{cells, sizeX, sizeY, sizeZ, sizeX, sizeX * sizeY};
    // Has to come before the scan: face bits left from an earlier run would make open faces look
    // covered.
    const SolidMasks masks(sizeX, sizeY, sizeZ, cells);
    const int words = masks.words;
    // A size of 70 uses 6 bits of the last word. A multiple of 64 needs its own case, since the
    // formula would give 0 there instead of a full word.
    const uint64_t lastWordMask = (sizeZ & 63) ? (uint64_t{1} << (sizeZ & 63)) - 1 : ~uint64_t{0};

    const int sy = g.strideY, sz = g.strideZ;
    // Rectangles grow only towards higher coordinates, and the scan rises along each axis.
    for (int x = 0; x < sizeX; ++x) {
        for (int y = 0; y < sizeY; ++y) {
            const uint64_t* row = masks.Row(x, y);
            const uint64_t *xp = masks.Row(x + 1, y), *xm = masks.Row(x - 1, y);
            const uint64_t *yp = masks.Row(x, y + 1), *ym = masks.Row(x, y - 1);
            for (int w = 0; w < words; ++w) {
                uint64_t solid = row[w];
                if (!solid)
                    continue;
                // +z and -z neighbours, carried across words; none beyond the grid.
                uint64_t up = (solid >> 1) | (w + 1 < words ? row[w + 1] << 63 : 0);
                uint64_t down = (solid << 1) | (w > 0 ? row[w - 1] >> 63 : 0);
                if (w + 1 == words)
                    up &= lastWordMask >> 1;
                // A cell with solid neighbours on all six sides starts no quad, so up to 64 of
                // them are passed over in one step.
                uint64_t buried = solid & up & down & xp[w] & xm[w] & yp[w] & ym[w];
                // A buried cell only gets neighbour bits that nothing reads again.
                for (uint64_t open = solid & ~buried; open; open &= open - 1) {
                    // The loop clears the lowest set bit each round, so z rises: bit 3 of word 1
                    // is z = 67.
                    const int z = w * 64 + __builtin_ctzll(open);
                    const int index = x + sy * y + sz * z;
                    int bits = 0;
                    if (Bit(row, z + 1 < sizeZ ? z + 1 : 0) && z + 1 < sizeZ) bits |= MeshFace::PosZ;
                    if (Bit(yp, z)) bits |= MeshFace::PosY;
                    if (Bit(xp, z)) bits |= MeshFace::PosX;
                    if (Bit(xm, z)) bits |= MeshFace::NegX;
                    if (z > 0 && Bit(row, z - 1)) bits |= MeshFace::NegZ;
                    if (Bit(ym, z)) bits |= MeshFace::NegY;
                    // Neighbour bits join any bits that earlier quads left here. A cell gets them
                    // only when the scan reaches it, so a rectangle from an earlier cell sees just
                    // the bits set so far.
                    const int cell = cells[index] | bits;
                    cells[index] = cell;

                    emit.BeginCell(CellColor(cell));
                    const float fx = static_cast<float>(x), fy = static_cast<float>(y), fz = static_cast<float>(z);
                    int qw, qh;
                    // -y, +y: x then z; -z, +z: x then y; -x, +x: z then y.
                    if (!(cells[index] & MeshFace::NegY)) {
                        // MergeRect marks each cell it covers, so those cells skip this face
                        // later. Three cells of one colour along x give six quads: the first cell
                        // draws four long sides and one end, the last cell the other end.
                        MergeRect(g, index, MeshFace::NegY, 1, sizeX - x, sz, sizeZ - z, qw, qh);
                        emit.Quad(MeshFace::NegY, fx, fy, fz, float(qw), float(qh));
                    }
                    if (!(cells[index] & MeshFace::PosY)) {
                        MergeRect(g, index, MeshFace::PosY, 1, sizeX - x, sz, sizeZ - z, qw, qh);
                        emit.Quad(MeshFace::PosY, fx, fy, fz, float(qw), float(qh));
                    }
                    if (!(cells[index] & MeshFace::NegZ)) {
                        MergeRect(g, index, MeshFace::NegZ, 1, sizeX - x, sy, sizeY - y, qw, qh);
                        emit.Quad(MeshFace::NegZ, fx, fy, fz, float(qw), float(qh));
                    }
                    if (!(cells[index] & MeshFace::PosZ)) {
                        MergeRect(g, index, MeshFace::PosZ, 1, sizeX - x, sy, sizeY - y, qw, qh);
                        emit.Quad(MeshFace::PosZ, fx, fy, fz, float(qw), float(qh));
                    }
                    if (!(cells[index] & MeshFace::NegX)) {
                        // Here the width runs along z, so the cells of a row are a whole layer
                        // apart and MergeRect normally takes its strided path.
                        MergeRect(g, index, MeshFace::NegX, sz, sizeZ - z, sy, sizeY - y, qw, qh);
                        emit.Quad(MeshFace::NegX, fx, fy, fz, float(qw), float(qh));
                    }
                    if (!(cells[index] & MeshFace::PosX)) {
                        MergeRect(g, index, MeshFace::PosX, sz, sizeZ - z, sy, sizeY - y, qw, qh);
                        emit.Quad(MeshFace::PosX, fx, fy, fz, float(qw), float(qh));
                    }
                }
            }
        }
    }
}

} // namespace

// Trusts the sizes: cells must hold sizeX * sizeY * sizeZ entries, which the mesh jobs check
// before they call.
void GenerateVoxelMesh(int sizeX, int sizeY, int sizeZ, int* cells, Host::Mesh& mesh) {
    Generate<PlainEmitter>(sizeX, sizeY, sizeZ, cells, mesh);
}

// Takes the same rectangles as GenerateVoxelMesh; only the sharing of vertices and the order
// within triangles differ.
void GenerateOptimizedVoxelMesh(int sizeX, int sizeY, int sizeZ, int* cells, Host::Mesh& mesh) {
    Generate<OptimizedEmitter>(sizeX, sizeY, sizeZ, cells, mesh);
}

} // namespace VoxelEngine

namespace VoxelEngine {

// Adds each triangle's cross product to its three corners. Its length is twice the triangle's
// area, so large triangles weigh more where a vertex is shared.
void RecalculateNormals(Host::Mesh& mesh) {
    mesh.normals.assign(mesh.vertices.size(), Host::Vector3(0.0f));
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        // A triangle with an index beyond the vertices is passed over and adds nothing to its
        // other corners.
        if (a >= mesh.vertices.size() || b >= mesh.vertices.size() || c >= mesh.vertices.size())
            continue;
        Host::Vector3 n = glm::cross(mesh.vertices[b] - mesh.vertices[a], mesh.vertices[c] - mesh.vertices[a]);
        mesh.normals[a] += n;
        mesh.normals[b] += n;
        mesh.normals[c] += n;
    }
    for (auto& n : mesh.normals) {
        float length = glm::length(n);
        // A vertex that no triangle uses, or whose sums cancel out, has length 0 and gets the up
        // vector instead of a division by zero.
        n = length > 0.0f ? n / length : Host::Vector3(0.0f, 1.0f, 0.0f);
    }
    mesh.MarkChanged();
}

} // namespace VoxelEngine
