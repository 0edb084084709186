#include "voxels/meshing/VoxelMesher.h"

#include "voxels/grid/Utilities.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <vector>

namespace VoxelEngine {
namespace {

using Host::Vector3;

// A cell's vertex colour; neighbouring cells mostly share one, so it is
// converted again only when the colour bits change.
class CellColor {
public:
    void Set(int cell) {
        const uint32_t bits = uint32_t(cell) >> 8;
        if (bits == _bits) return;
        _bits = bits;
        Color32 c = Utilities::VoxelColor(cell);
        _color = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f};
    }
    const Host::Color& Get() const { return _color; }

private:
    uint32_t _bits = ~0u; // no cell has these
    Host::Color _color{};
};

// Appends to the mesh's arrays through raw pointers, without the
// per-element bookkeeping of push_back: the arrays keep their old length as
// room (no re-initialising when a mesh is rebuilt) and are cut to the real
// size at the end. Room is asked for exactly, so a mesh rebuilt to the same
// size never grows.
// Thrown past the budget: the mesh is given up whole.
struct OverBudget {};

class MeshWriter {
public:
    // A mesh of at most maxTriangles triangles: as many indices, and at most
    // two vertices a triangle (four a quad). The budget is only looked at when
    // the arrays must grow, so it costs the per-quad path nothing.
    MeshWriter(Host::Mesh& mesh, size_t maxTriangles)
        : _mesh(mesh), _maxIndices(Triple(maxTriangles)), _maxVertices(_maxIndices / 3 * 2) {
        _mesh.normals.clear();
        _mesh.bounds = {};
        Point();
    }
    ~MeshWriter() {
        _mesh.vertices.resize(_vertexCount);
        _mesh.colors.resize(_vertexCount);
        _mesh.indices.resize(_indexCount);
        _mesh.MarkChanged();
    }
    uint32_t VertexCount() const { return uint32_t(_vertexCount); }
    const Vector3& Position(uint32_t index) const { return _vertices[index]; }

    void VertexRoom(size_t n) {
        if (_vertexCount + n > _vertexRoom) [[unlikely]]
            Grow(n, 0);
    }
    void IndexRoom(size_t n) {
        if (_indexCount + n > _indexRoom) [[unlikely]]
            Grow(0, n);
    }
    // Call after VertexRoom / IndexRoom.
    uint32_t Vertex(const Vector3& pos, const Host::Color& color) {
        _vertices[_vertexCount] = pos;
        _colors[_vertexCount] = color;
        return uint32_t(_vertexCount++);
    }
    uint32_t* Indices(size_t n) {
        uint32_t* out = _indices + _indexCount;
        _indexCount += n;
        return out;
    }
    // A cell with no solid neighbour: six unit quads whose corners and
    // triangles are always the same, laid down from the variant's table.
    template <size_t V, size_t I>
    void UnitCell(float x, float y, float z, const Host::Color& color, const uint8_t (&corners)[V][3],
                  const uint8_t (&indices)[I]) {
        VertexRoom(V);
        IndexRoom(I);
        const auto base = uint32_t(_vertexCount);
        Vector3* v = _vertices + _vertexCount;
        Host::Color* c = _colors + _vertexCount;
        for (size_t i = 0; i < V; ++i) {
            v[i] = Vector3{x + float(corners[i][0]), y + float(corners[i][1]), z + float(corners[i][2])};
            c[i] = color;
        }
        uint32_t* out = _indices + _indexCount;
        for (size_t i = 0; i < I; ++i) out[i] = base + indices[i];
        _vertexCount += V;
        _indexCount += I;
    }

private:
    static size_t Triple(size_t triangles) { return triangles > SIZE_MAX / 3 ? SIZE_MAX : 3 * triangles; }
    void Grow(size_t vertices, size_t indices) {
        if (_vertexCount + vertices > _maxVertices || _indexCount + indices > _maxIndices) throw OverBudget{};
        if (_vertexCount + vertices > _vertexRoom) {
            const size_t size = std::min(_maxVertices, std::max<size_t>(256, 2 * (_vertexCount + vertices)));
            _mesh.vertices.resize(size);
            _mesh.colors.resize(size);
        }
        if (_indexCount + indices > _indexRoom)
            _mesh.indices.resize(std::min(_maxIndices, std::max<size_t>(384, 2 * (_indexCount + indices))));
        Point();
    }
    // Room within the budget only, so that going past it always comes through Grow.
    void Point() {
        _vertices = _mesh.vertices.data();
        _colors = _mesh.colors.data();
        _indices = _mesh.indices.data();
        _vertexRoom = std::min({_mesh.vertices.size(), _mesh.colors.size(), _maxVertices});
        _indexRoom = std::min(_mesh.indices.size(), _maxIndices);
    }

    Host::Mesh& _mesh;
    size_t _maxIndices, _maxVertices;
    Vector3* _vertices = nullptr;
    Host::Color* _colors = nullptr;
    uint32_t* _indices = nullptr;
    size_t _vertexRoom = 0, _indexRoom = 0;
    size_t _vertexCount = 0, _indexCount = 0;
};

class PlainEmitter {
public:
    PlainEmitter(Host::Mesh& mesh, size_t maxTriangles) : _out(mesh, maxTriangles) {}
    void BeginCell(int cell) { _color.Set(cell); }
    // What Quad gives for the six unit faces of a cell at the origin.
    void IsolatedCell(int cell, float x, float y, float z) {
        static constexpr uint8_t corners[24][3] = {{1, 0, 1}, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0},
                                                   {0, 1, 1}, {1, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0},
                                                   {1, 1, 1}, {0, 1, 1}, {1, 0, 1}, {0, 0, 1}, {0, 0, 0}, {0, 0, 1},
                                                   {0, 1, 1}, {0, 1, 0}, {1, 0, 0}, {1, 1, 1}, {1, 0, 1}, {1, 1, 0}};
        static constexpr uint8_t indices[36] = {2,  1,  0,  1,  3,  0,  4,  5,  6,  4,  7,  5,  8,  9,  10, 11, 8,  10,
                                                12, 13, 14, 13, 15, 14, 16, 17, 18, 19, 16, 18, 20, 21, 22, 20, 23, 21};
        _color.Set(cell);
        _out.UnitCell(x, y, z, _color.Get(), corners, indices);
    }

    void Quad(int face, float x, float y, float z, float w, float h) {
        Vector3 v[4];
        const uint8_t* tris;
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
        _out.VertexRoom(4);
        _out.IndexRoom(6);
        const uint32_t base = _out.VertexCount();
        for (const Vector3& corner : v) _out.Vertex(corner, _color.Get());
        uint32_t* index = _out.Indices(6);
        for (int i = 0; i < 6; ++i) index[i] = base + tris[i];
    }

private:
    MeshWriter _out;
    CellColor _color;
};

// Corner slots 0..7 = (x bit << 2) | (y bit << 1) | z bit of the quad's corner.
class OptimizedEmitter {
public:
    OptimizedEmitter(Host::Mesh& mesh, size_t maxTriangles) : _out(mesh, maxTriangles) {}

    void BeginCell(int cell) {
        _color.Set(cell);
        std::fill(std::begin(_slots), std::end(_slots), -1);
        _keptWidth = _keptHeight = -1;
    }
    // What Quad gives for the six unit faces of a cell at the origin: 15
    // corners, added 4, 4, 3, 0, 2 and 2 at a time.
    void IsolatedCell(int cell, float x, float y, float z) {
        static constexpr uint8_t corners[15][3] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {0, 1, 0},
                                                   {0, 1, 1}, {1, 1, 1}, {1, 1, 0}, {0, 1, 0}, {1, 1, 0},
                                                   {1, 0, 0}, {0, 1, 1}, {0, 0, 1}, {1, 1, 1}, {1, 0, 1}};
        static constexpr uint8_t indices[36] = {0, 3, 1, 3, 2, 1, 4, 5,  7,  5, 6,  7, 0,  8, 9,  9,  10, 0,
                                                5, 1, 2, 6, 5, 2, 0, 12, 11, 0, 11, 8, 10, 9, 13, 14, 10, 13};
        _color.Set(cell);
        _out.UnitCell(x, y, z, _color.Get(), corners, indices);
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
            if (iw != _keptWidth) Clear({0b111, 0b101});
            if (ih != _keptHeight) Clear({0b111, 0b011});
            _keptHeight = ih;
            Slot(0b011, Vector3{x, y + h, z + 1});
            Slot(0b111, Vector3{x + w, y + h, z + 1});
            Slot(0b101, Vector3{x + w, y, z + 1});
            Slot(0b001, Vector3{x, y, z + 1});
            Triangles(0b011, 0b001, 0b101, 0b111, 0b011, 0b101);
            break;
        case MeshFace::NegX: // w runs along z, h along y
            if (ih != _keptHeight) Clear({0b010, 0b011});
            Clear({0b001, 0b011});
            Slot(0b000, Vector3{x, y, z});
            Slot(0b010, Vector3{x, y + h, z});
            Slot(0b011, Vector3{x, y + h, z + w});
            Slot(0b001, Vector3{x, y, z + w});
            Triangles(0b000, 0b001, 0b011, 0b000, 0b011, 0b010);
            break;
        default:
            if (ih != _keptHeight) Clear({0b111, 0b110});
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
    void Clear(std::initializer_list<int> slots) {
        for (int s : slots) _slots[s] = -1;
    }
    // The slot's vertex when it sits exactly at pos, else a new vertex there.
    // Reusing a corner from another position would tear a hole in the mesh.
    // Room is asked for one vertex at a time: only as many as are added.
    [[gnu::always_inline]] void Slot(int slot, const Vector3& pos) {
        const int index = _slots[slot];
        if (index >= 0 && _out.Position(uint32_t(index)) == pos) return;
        _out.VertexRoom(1);
        _slots[slot] = int(_out.Vertex(pos, _color.Get()));
    }
    // The quad's two triangles, corners named by slot.
    void Triangles(int a, int b, int c, int d, int e, int f) {
        _out.IndexRoom(6);
        uint32_t* index = _out.Indices(6);
        index[0] = uint32_t(_slots[a]), index[1] = uint32_t(_slots[b]), index[2] = uint32_t(_slots[c]);
        index[3] = uint32_t(_slots[d]), index[4] = uint32_t(_slots[e]), index[5] = uint32_t(_slots[f]);
    }

    MeshWriter _out;
    CellColor _color;
    int _slots[8];
    int _keptWidth = -1, _keptHeight = -1;
};

// Bit rows of the grid, 64 cells per word, in two orientations: rows along
// x (one per y, z) and rows along z (one per x, y, with a zero border of
// rows all round, so neighbours beyond the edge read as empty). A quad's
// merge and marks then cost a few word operations per row, not one per
// cell. A merge only ever takes cells the scan has not reached yet, whose
// face bits are exactly those earlier merges set; so each face keeps its
// marks in bit rows of its own instead of in the cells.
struct BitRows {
    int sx, sy, sz;
    int wx, wz;          // words per row along x, along z
    size_t xRows, zRows; // words of one array in each orientation
    std::vector<uint64_t> store;
    bool uniform = true; // every solid cell has the same colour

    uint64_t* solidX = nullptr;
    uint64_t* solidZ = nullptr;
    uint64_t* merged[6] = {}; // per face (slot = bit index of the face): cells a quad already covers
    // The same for the -y and +y faces in the z layout, so the scan can skip covered cells a word at a time.
    uint64_t* coveredNegYZ = nullptr;
    uint64_t* coveredPosYZ = nullptr;
    // Solid, and of the colour of the solid cell before it along x, y or z;
    // the solid rows themselves when the grid has one colour.
    const uint64_t *sameXx = nullptr, *sameXy = nullptr, *sameXz = nullptr, *sameZz = nullptr, *sameZy = nullptr;

    static int Slot(int face) { return __builtin_ctz(unsigned(face)); }
    size_t XRow(int y, int z) const { return (size_t(y) + size_t(sy) * z) * wx; }
    size_t ZRow(int x, int y) const { return (size_t(x + 1) + size_t(sx + 2) * (y + 1)) * wz; }

    BitRows(int sizeX, int sizeY, int sizeZ, const int* cells)
        : sx(sizeX), sy(sizeY), sz(sizeZ), wx((sizeX + 63) / 64), wz((sizeZ + 63) / 64),
          xRows(size_t(sizeY) * sizeZ * wx), zRows(size_t(sizeX + 2) * (sizeY + 2) * wz) {
        store.assign(5 * xRows + 5 * zRows, 0);
        Point();
        BuildSolid(cells);
        if (!uniform)
            BuildSameColour(cells);
        else
            sameXx = sameXy = sameXz = solidX, sameZz = sameZy = solidZ;
    }

private:
    void Point() {
        solidX = store.data();
        merged[Slot(MeshFace::NegY)] = solidX + xRows;
        merged[Slot(MeshFace::PosY)] = solidX + 2 * xRows;
        merged[Slot(MeshFace::NegZ)] = solidX + 3 * xRows;
        merged[Slot(MeshFace::PosZ)] = solidX + 4 * xRows;
        solidZ = solidX + 5 * xRows;
        merged[Slot(MeshFace::NegX)] = solidZ + zRows;
        merged[Slot(MeshFace::PosX)] = solidZ + 2 * zRows;
        coveredNegYZ = solidZ + 3 * zRows;
        coveredPosYZ = solidZ + 4 * zRows;
    }

    // The solid bits (a cell holding only flag bits is empty), and whether
    // all solid cells share bits 8-31. The rows along x come from the cells,
    // those along z from the rows along x.
    void BuildSolid(const int* cells) {
        uint32_t colourAnd = ~0u, colourOr = 0;
#if defined(__SSE2__)
        const __m128i flags = _mm_set1_epi32(~MeshFace::All), zero = _mm_setzero_si128();
        __m128i andAcc = _mm_set1_epi32(-1), orAcc = zero;
#endif
        for (int z = 0; z < sz; ++z) {
            for (int y = 0; y < sy; ++y) {
                const int* row = cells + size_t(sx) * (y + size_t(sy) * z);
                uint64_t* __restrict xWords = solidX + XRow(y, z);
                int x = 0;
#if defined(__SSE2__)
                for (; x + 16 <= sx; x += 16) {
                    __m128i c[4], empty[4];
                    for (int i = 0; i < 4; ++i) {
                        c[i] = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 4 * i)), flags);
                        empty[i] = _mm_cmpeq_epi32(c[i], zero);
                        andAcc = _mm_and_si128(andAcc, _mm_or_si128(c[i], empty[i]));
                        orAcc = _mm_or_si128(orAcc, c[i]);
                    }
                    const __m128i packed =
                        _mm_packs_epi16(_mm_packs_epi32(empty[0], empty[1]), _mm_packs_epi32(empty[2], empty[3]));
                    const auto solid = static_cast<uint64_t>(~_mm_movemask_epi8(packed) & 0xFFFF);
                    xWords[x >> 6] |= solid << (x & 63);
                }
                for (; x + 4 <= sx; x += 4) {
                    const __m128i c = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)), flags);
                    const __m128i empty = _mm_cmpeq_epi32(c, zero);
                    andAcc = _mm_and_si128(andAcc, _mm_or_si128(c, empty));
                    orAcc = _mm_or_si128(orAcc, c);
                    xWords[x >> 6] |= uint64_t(~_mm_movemask_ps(_mm_castsi128_ps(empty)) & 0xF) << (x & 63);
                }
#endif
                for (; x < sx; ++x) {
                    const auto cell = static_cast<uint32_t>(row[x] & ~MeshFace::All);
                    if (!cell) continue;
                    colourAnd &= cell;
                    colourOr |= cell;
                    xWords[x >> 6] |= uint64_t{1} << (x & 63);
                }
            }
        }
#if defined(__SSE2__)
        alignas(16) uint32_t acc[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(acc), andAcc);
        _mm_store_si128(reinterpret_cast<__m128i*>(acc + 4), orAcc);
        colourAnd &= acc[0] & acc[1] & acc[2] & acc[3];
        colourOr |= acc[4] | acc[5] | acc[6] | acc[7];
#endif
        uniform = colourOr == 0 || ((colourAnd ^ colourOr) & ~0xFFu) == 0;
        IntoZ(solidX, solidZ);
    }

    // The z layout of rows kept in the x layout.
    void IntoZ(const uint64_t* from, uint64_t* to) {
        if (sx <= 32 && sz <= 32 && sx * sz >= 64)
            Transpose32IntoZ(from, to);
        else if (sx >= 32 && sz >= 32)
            TransposeIntoZ(from, to);
        else
            ScatterIntoZ(from, to);
    }

    // The same for grids of at most 32 cells along x and z, in 32 x 32 blocks.
    void Transpose32IntoZ(const uint64_t* from, uint64_t* to) {
        uint32_t block[32];
        for (int y = 0; y < sy; ++y) {
            for (int z = 0; z < 32; ++z) block[z] = z < sz ? uint32_t(from[XRow(y, z)]) : 0;
            Transpose(block);
            for (int x = 0; x < sx; ++x) to[ZRow(x, y)] = block[x];
        }
    }

    // 64 x 64 bit blocks of one y layer: bit x of the z-th row along x
    // becomes bit z of the x-th row along z.
    void TransposeIntoZ(const uint64_t* from, uint64_t* to) {
        uint64_t block[64];
        for (int y = 0; y < sy; ++y)
            for (int zb = 0; zb < wz; ++zb)
                for (int xb = 0; xb < wx; ++xb) {
                    for (int i = 0; i < 64; ++i) {
                        const int z = zb * 64 + i;
                        block[i] = z < sz ? from[XRow(y, z) + xb] : 0;
                    }
                    Transpose(block);
                    for (int i = 0; i < 64 && xb * 64 + i < sx; ++i) to[ZRow(xb * 64 + i, y) + zb] = block[i];
                }
    }

    void ScatterIntoZ(const uint64_t* from, uint64_t* to) {
        for (int z = 0; z < sz; ++z)
            for (int y = 0; y < sy; ++y)
                for (int xb = 0; xb < wx; ++xb)
                    for (uint64_t bits = from[XRow(y, z) + xb]; bits; bits &= bits - 1)
                        to[ZRow(xb * 64 + __builtin_ctzll(bits), y) + (z >> 6)] |= uint64_t{1} << (z & 63);
    }

    // Bit c of a[r] goes to bit r of a[c]: swap ever smaller off-diagonal
    // blocks, J rows at a time. The runs of rows are contiguous, so the wide
    // stages vectorise.
    template <typename Word, int J = int(sizeof(Word)) * 4>
    static void Transpose(Word* a) {
        constexpr int bits = int(sizeof(Word)) * 8;
        constexpr Word mask = [] {
            Word m = 0;
            for (int b = 0; b < bits; ++b)
                if (!((b / J) & 1)) m |= Word{1} << b;
            return m;
        }();
        for (int base = 0; base < bits; base += 2 * J)
            for (int k = base; k < base + J; ++k) {
                const Word t = ((a[k] >> J) ^ a[k + J]) & mask;
                a[k] ^= t << J;
                a[k + J] ^= t;
            }
        if constexpr (J > 1) Transpose<Word, J / 2>(a);
    }

    void BuildSameColour(const int* cells) {
        const size_t first = store.size();
        store.resize(first + 3 * xRows + 2 * zRows, 0);
        Point(); // the store has moved
        uint64_t* xx = store.data() + first;
        uint64_t* xy = xx + xRows;
        uint64_t* xz = xy + xRows;
        uint64_t* zz = xz + xRows;
        uint64_t* zy = zz + zRows;
        // Equal keys: both solid with the same colour (or both empty).
        auto key = [](int cell) { return (cell & ~MeshFace::All) ? uint32_t(cell) | 0xFFu : 0u; };
        const size_t strideY = size_t(sx), strideZ = size_t(sx) * sy;
        for (int z = 0; z < sz; ++z)
            for (int y = 0; y < sy; ++y) {
                const int* row = cells + strideY * y + strideZ * z;
                const size_t r = XRow(y, z);
                int x = 0;
#if defined(__SSE2__)
                const __m128i flags = _mm_set1_epi32(~MeshFace::All), low = _mm_set1_epi32(0xFF),
                              zero = _mm_setzero_si128();
                auto keys = [&](const int* at) {
                    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
                    return _mm_andnot_si128(_mm_cmpeq_epi32(_mm_and_si128(c, flags), zero), _mm_or_si128(c, low));
                };
                auto same = [&](__m128i k, __m128i other) {
                    const __m128i equal = _mm_andnot_si128(_mm_cmpeq_epi32(k, zero), _mm_cmpeq_epi32(k, other));
                    return uint64_t(_mm_movemask_ps(_mm_castsi128_ps(equal)));
                };
                for (; x + 4 <= sx; x += 4) {
                    const __m128i k = keys(row + x);
                    const int shift = x & 63;
                    // Before x = 0 lies nothing: shift the cells' own keys up one lane.
                    const __m128i before = x > 0 ? keys(row + x - 1) : _mm_slli_si128(k, 4);
                    xx[r + (x >> 6)] |= same(k, before) << shift;
                    if (y > 0) xy[r + (x >> 6)] |= same(k, keys(row + x - strideY)) << shift;
                    if (z > 0) xz[r + (x >> 6)] |= same(k, keys(row + x - strideZ)) << shift;
                }
#endif
                for (; x < sx; ++x) {
                    const uint32_t k = key(row[x]);
                    if (!k) continue;
                    const uint64_t bit = uint64_t{1} << (x & 63);
                    if (x > 0 && key(row[x - 1]) == k) xx[r + (x >> 6)] |= bit;
                    if (y > 0 && key(row[ptrdiff_t(x) - ptrdiff_t(strideY)]) == k) xy[r + (x >> 6)] |= bit;
                    if (z > 0 && key(row[ptrdiff_t(x) - ptrdiff_t(strideZ)]) == k) xz[r + (x >> 6)] |= bit;
                }
            }
        IntoZ(xz, zz);
        IntoZ(xy, zy);
        sameXx = xx, sameXy = xy, sameXz = xz, sameZz = zz, sameZy = zy;
    }
};

inline bool TestBit(const uint64_t* row, int i) { return (row[i >> 6] >> (i & 63)) & 1; }

// Calls f(word, mask) for the words of bits [from, from + count) while it returns true.
template <class F>
inline bool ForRange(int from, int count, F&& f) {
    const int last = from + count - 1;
    for (int w = from >> 6; w <= (last >> 6); ++w) {
        const int lo = w == (from >> 6) ? (from & 63) : 0, hi = w == (last >> 6) ? (last & 63) : 63;
        const uint64_t mask = (hi == 63 ? ~uint64_t{0} : (uint64_t{1} << (hi + 1)) - 1) & ~((uint64_t{1} << lo) - 1);
        if (!f(w, mask)) return false;
    }
    return true;
}

// One face's view of the bit rows: rows along the quad's first axis, the
// next row along its second axis rowStride words on.
struct FacePlane {
    const uint64_t* solid;
    const uint64_t* sameA; // colour as the cell before along the first axis
    const uint64_t* sameB; // ... along the second axis
    uint64_t* covered;
    int words;
    size_t rowStride;
};

// The greedy rectangle from cell a0 of the row at word offset `row`: its
// width along the row, then the rows that hold all of that width; every
// cell solid, not covered yet and of the start cell's colour. Marks it.
// Forced inline (as are the other per-quad helpers): called from six places,
// the compiler would keep it out of line and pay the call on every quad.
[[gnu::always_inline]] inline void MergeRect(const FacePlane& p, size_t row, int a0, int roomB, int& width,
                                             int& height) {
    int end = p.words * 64;
    for (int word = (a0 + 1) >> 6; word < p.words; ++word) {
        uint64_t open = p.solid[row + word] & ~p.covered[row + word] & p.sameA[row + word];
        if (word == (a0 + 1) >> 6) open |= (uint64_t{1} << ((a0 + 1) & 63)) - 1; // the cells up to the start
        if (~open) {
            end = word * 64 + __builtin_ctzll(~open);
            break;
        }
    }
    const int w = end - a0;
    const int firstWord = a0 >> 6, lastWord = (a0 + w - 1) >> 6;
    const uint64_t firstBit = uint64_t{1} << (a0 & 63);
    int h = 1;
    if (firstWord == lastWord) {
        // The usual case: the whole width within one word of each row.
        const uint64_t mask = (w == 64 ? ~uint64_t{0} : ((uint64_t{1} << w) - 1) << (a0 & 63));
        const uint64_t *solid = p.solid + row + firstWord, *same = p.sameA + row + firstWord,
                       *sameB = p.sameB + row + firstWord;
        uint64_t* covered = p.covered + row + firstWord;
        covered[0] |= mask;
        // Rows are marked as they pass: a failing row is left as it was.
        size_t r = p.rowStride;
        if (same == solid) { // one colour: solid and not covered is enough
            for (; h < roomB && !((~solid[r] | covered[r]) & mask); ++h, r += p.rowStride) covered[r] |= mask;
        } else {
            // The row's first cell matches the start cell's column, the others their row.
            for (; h < roomB; ++h, r += p.rowStride) {
                const uint64_t open = solid[r] & ~covered[r] & ((same[r] & ~firstBit) | (sameB[r] & firstBit));
                if ((open & mask) != mask) break;
                covered[r] |= mask;
            }
        }
    } else {
        for (size_t r = row + p.rowStride; h < roomB; ++h, r += p.rowStride) {
            if (!TestBit(p.sameB + r, a0)) break;
            const bool fits = ForRange(a0, w, [&](int word, uint64_t mask) {
                const uint64_t colour = p.sameA[r + word] | (word == firstWord ? firstBit : 0);
                return (p.solid[r + word] & ~p.covered[r + word] & colour & mask) == mask;
            });
            if (!fits) break;
        }
        for (int j = 0; j < h; ++j) {
            uint64_t* covered = p.covered + row + j * p.rowStride;
            ForRange(a0, w, [&](int word, uint64_t mask) {
                covered[word] |= mask;
                return true;
            });
        }
    }
    width = w;
    height = h;
}

// A y face's quad (width along x, height along z) marked in the z layout.
[[gnu::always_inline]] inline void MarkColumns(const BitRows& rows, uint64_t* covered, int x0, int y, int z0, int width,
                                               int height) {
    uint64_t* row = covered + rows.ZRow(x0, y);
    const size_t stride = rows.wz;
    if ((z0 >> 6) == ((z0 + height - 1) >> 6)) {
        const uint64_t mask = height == 64 ? ~uint64_t{0} : ((uint64_t{1} << height) - 1) << (z0 & 63);
        row += z0 >> 6;
        for (int i = 0; i < width; ++i) row[i * stride] |= mask;
        return;
    }
    for (int i = 0; i < width; ++i)
        ForRange(z0, height, [&](int word, uint64_t mask) {
            row[i * stride + word] |= mask;
            return true;
        });
}

// What the cells hold afterwards in the whole-grid builders. Every side of
// a solid cell ends up flagged: a solid neighbour's by the scan, an open one
// by the quad that starts there or by the earlier quad that covers it. So
// solid cells hold all six bits and the others (flag bits only) none.
void WriteFlags(const BitRows& rows, int* cells) {
    const size_t count = size_t(rows.sx) * rows.sy * rows.sz;
    for (size_t i = 0; i < count; ++i) cells[i] = (cells[i] & ~MeshFace::All) ? cells[i] | MeshFace::All : 0;
}

template <typename Emitter>
void GenerateInto(int sizeX, int sizeY, int sizeZ, int* cells, Host::Mesh& mesh, bool leaveFlags, size_t maxTriangles) {
    Emitter emit(mesh, maxTriangles);
    if (sizeX <= 0 || sizeY <= 0 || sizeZ <= 0 || !cells) return;
    BitRows rows(sizeX, sizeY, sizeZ, cells);
    const int words = rows.wz;
    const uint64_t lastWordMask = (sizeZ & 63) ? (uint64_t{1} << (sizeZ & 63)) - 1 : ~uint64_t{0};
    auto covered = [&](int face) { return rows.merged[BitRows::Slot(face)]; };
    // -y, +y: x then z; -z, +z: x then y; -x, +x: z then y.
    const FacePlane negY{
        rows.solidX, rows.sameXx, rows.sameXz, covered(MeshFace::NegY), rows.wx, size_t(sizeY) * rows.wx};
    const FacePlane posY{
        rows.solidX, rows.sameXx, rows.sameXz, covered(MeshFace::PosY), rows.wx, size_t(sizeY) * rows.wx};
    const FacePlane negZ{rows.solidX, rows.sameXx, rows.sameXy, covered(MeshFace::NegZ), rows.wx, size_t(rows.wx)};
    const FacePlane posZ{rows.solidX, rows.sameXx, rows.sameXy, covered(MeshFace::PosZ), rows.wx, size_t(rows.wx)};
    const FacePlane negX{
        rows.solidZ, rows.sameZz, rows.sameZy, covered(MeshFace::NegX), words, size_t(sizeX + 2) * words};
    const FacePlane posX{
        rows.solidZ, rows.sameZz, rows.sameZy, covered(MeshFace::PosX), words, size_t(sizeX + 2) * words};

    for (int x = 0; x < sizeX; ++x) {
        for (int y = 0; y < sizeY; ++y) {
            const size_t zRow = rows.ZRow(x, y);
            const uint64_t* row = rows.solidZ + zRow;
            const uint64_t *xp = rows.solidZ + rows.ZRow(x + 1, y), *xm = rows.solidZ + rows.ZRow(x - 1, y);
            const uint64_t *yp = rows.solidZ + rows.ZRow(x, y + 1), *ym = rows.solidZ + rows.ZRow(x, y - 1);
            for (int w = 0; w < words; ++w) {
                const uint64_t solid = row[w];
                if (!solid) continue;
                // +z and -z neighbours, carried across words; none beyond the grid.
                uint64_t up = (solid >> 1) | (w + 1 < words ? row[w + 1] << 63 : 0);
                const uint64_t down = (solid << 1) | (w > 0 ? row[w - 1] >> 63 : 0);
                if (w + 1 == words) up &= lastWordMask >> 1;
                // Faces open to empty space or the edge and not covered yet; a cell with none adds
                // nothing. Only this row's own y and x quads cover cells further along it, so those
                // masks are kept here. The z faces' marks lie across these rows: checked one by one.
                uint64_t freeNegY = solid & ~ym[w] & ~rows.coveredNegYZ[zRow + w];
                uint64_t freePosY = solid & ~yp[w] & ~rows.coveredPosYZ[zRow + w];
                uint64_t freeNegX = solid & ~xm[w] & ~negX.covered[zRow + w];
                uint64_t freePosX = solid & ~xp[w] & ~posX.covered[zRow + w];
                const uint64_t openNegZ = solid & ~down, openPosZ = solid & ~up;
                // Cells without a solid neighbour: no quad can reach them from elsewhere and each of
                // their faces is a unit quad, laid down whole.
                const uint64_t isolated = solid & ~(up | down | ym[w] | yp[w] | xm[w] | xp[w]);
                auto candidates = [&] { return freeNegY | freePosY | freeNegX | freePosX | openNegZ | openPosZ; };
                for (uint64_t open = candidates(); open;) {
                    const int bit = __builtin_ctzll(open);
                    const uint64_t one = uint64_t{1} << bit, later = ~(one | (one - 1));
                    if (isolated & one) {
                        const int z = w * 64 + bit;
                        emit.IsolatedCell(cells[x + size_t(sizeX) * (y + size_t(sizeY) * z)], float(x), float(y),
                                          float(z));
                        open &= later;
                        continue;
                    }
                    // The word's cells up to n - 1 past this one (those before it are done).
                    auto upTo = [&](int n) { return n >= 64 - bit ? ~uint64_t{0} : (one << n) - 1; };
                    const int z = w * 64 + bit;
                    const size_t xRow = rows.XRow(y, z), xWord = xRow + (x >> 6);
                    const uint64_t xBit = uint64_t{1} << (x & 63);
                    const int cellFaces =
                        ((freeNegY & one) ? MeshFace::NegY : 0) | ((freePosY & one) ? MeshFace::PosY : 0) |
                        ((openNegZ & one) && !(negZ.covered[xWord] & xBit) ? MeshFace::NegZ : 0) |
                        ((openPosZ & one) && !(posZ.covered[xWord] & xBit) ? MeshFace::PosZ : 0) |
                        ((freeNegX & one) ? MeshFace::NegX : 0) | ((freePosX & one) ? MeshFace::PosX : 0);
                    if (!cellFaces) {
                        open &= later;
                        continue;
                    }
                    emit.BeginCell(cells[x + size_t(sizeX) * (y + size_t(sizeY) * z)]);
                    const float fx = float(x), fy = float(y), fz = float(z);
                    int qw, qh;
                    if (cellFaces & MeshFace::NegY) {
                        MergeRect(negY, xRow, x, sizeZ - z, qw, qh);
                        MarkColumns(rows, rows.coveredNegYZ, x, y, z, qw, qh);
                        freeNegY &= ~upTo(qh);
                        emit.Quad(MeshFace::NegY, fx, fy, fz, float(qw), float(qh));
                    }
                    if (cellFaces & MeshFace::PosY) {
                        MergeRect(posY, xRow, x, sizeZ - z, qw, qh);
                        MarkColumns(rows, rows.coveredPosYZ, x, y, z, qw, qh);
                        freePosY &= ~upTo(qh);
                        emit.Quad(MeshFace::PosY, fx, fy, fz, float(qw), float(qh));
                    }
                    if (cellFaces & MeshFace::NegZ) {
                        MergeRect(negZ, xRow, x, sizeY - y, qw, qh);
                        emit.Quad(MeshFace::NegZ, fx, fy, fz, float(qw), float(qh));
                    }
                    if (cellFaces & MeshFace::PosZ) {
                        MergeRect(posZ, xRow, x, sizeY - y, qw, qh);
                        emit.Quad(MeshFace::PosZ, fx, fy, fz, float(qw), float(qh));
                    }
                    if (cellFaces & MeshFace::NegX) {
                        MergeRect(negX, zRow, z, sizeY - y, qw, qh);
                        freeNegX &= ~upTo(qw);
                        emit.Quad(MeshFace::NegX, fx, fy, fz, float(qw), float(qh));
                    }
                    if (cellFaces & MeshFace::PosX) {
                        MergeRect(posX, zRow, z, sizeY - y, qw, qh);
                        freePosX &= ~upTo(qw);
                        emit.Quad(MeshFace::PosX, fx, fy, fz, float(qw), float(qh));
                    }
                    open = candidates() & later;
                }
            }
        }
    }
    if (leaveFlags) WriteFlags(rows, cells);
}

template <typename Emitter>
bool Generate(int sizeX, int sizeY, int sizeZ, int* cells, Host::Mesh& mesh, bool leaveFlags, size_t maxTriangles) {
    try {
        GenerateInto<Emitter>(sizeX, sizeY, sizeZ, cells, mesh, leaveFlags, maxTriangles);
        return true;
    } catch (const OverBudget&) {
        mesh.Clear();
        mesh = Host::Mesh{{}, {}, {}, {}, {}, mesh.revision}; // and give its memory back
        return false;
    }
}

} // namespace

bool GenerateVoxelMesh(int sizeX, int sizeY, int sizeZ, int* cells, Host::Mesh& mesh, bool leaveFlags,
                       size_t maxTriangles) {
    return Generate<PlainEmitter>(sizeX, sizeY, sizeZ, cells, mesh, leaveFlags, maxTriangles);
}

bool GenerateOptimizedVoxelMesh(int sizeX, int sizeY, int sizeZ, int* cells, Host::Mesh& mesh, bool leaveFlags,
                                size_t maxTriangles) {
    return Generate<OptimizedEmitter>(sizeX, sizeY, sizeZ, cells, mesh, leaveFlags, maxTriangles);
}

} // namespace VoxelEngine

namespace VoxelEngine {

void RecalculateNormals(Host::Mesh& mesh) {
    mesh.normals.assign(mesh.vertices.size(), Host::Vector3(0.0f));
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        if (a >= mesh.vertices.size() || b >= mesh.vertices.size() || c >= mesh.vertices.size()) continue;
        Host::Vector3 n = glm::cross(mesh.vertices[b] - mesh.vertices[a], mesh.vertices[c] - mesh.vertices[a]);
        mesh.normals[a] += n;
        mesh.normals[b] += n;
        mesh.normals[c] += n;
    }
    for (auto& n : mesh.normals) {
        float length = glm::length(n);
        n = length > 0.0f ? n / length : Host::Vector3(0.0f, 1.0f, 0.0f);
    }
    mesh.MarkChanged();
}

} // namespace VoxelEngine
