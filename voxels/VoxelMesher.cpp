#include "voxels/VoxelMesher.h"

#include "voxels/Utilities.h"

#include <algorithm>
#include <cstdint>

namespace VoxelEngine {
namespace {

using Host::Vector3;

struct Grid {
    int* cells;
    int sizeX, sizeY, sizeZ;
    int strideY, strideZ;
};

// Cells along one axis from the start cell that the face's quad may take:
// solid, the face still open, and the start cell's colour.
inline bool CanMerge(int cell, int start, int bit) {
    return cell != 0 && (cell & bit) == 0 && (static_cast<uint32_t>(cell) ^ static_cast<uint32_t>(start)) <= 255u;
}

// Greedy rectangle from cell index `start` along axis A (stride, room) and
// then axis B; marks the face bit on every cell it takes.
inline void MergeRect(const Grid& g, int start, int bit, int strideA, int roomA, int strideB, int roomB, int& width,
                      int& height) {
    int* cells = g.cells;
    const int startCell = cells[start];
    int w = 1;
    while (w < roomA && CanMerge(cells[start + w * strideA], startCell, bit))
        ++w;
    int h = roomB;
    for (int i = 0; i < w && h > 1; ++i) {
        int column = start + i * strideA;
        int k = 1;
        while (k < h && CanMerge(cells[column + k * strideB], startCell, bit))
            ++k;
        h = k;
    }
    if (h < 1)
        h = 1;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            cells[start + i * strideA + j * strideB] |= bit;
    width = w;
    height = h;
}

inline Host::Color CellColor(int cell) {
    Color32 c = Utilities::VoxelColor(cell);
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f};
}

class PlainEmitter {
public:
    explicit PlainEmitter(Host::Mesh& mesh) : _mesh(mesh) {}
    void BeginCell(const Host::Color& color) { _color = color; }

    void Quad(int face, float x, float y, float z, float w, float h) {
        const auto base = static_cast<uint32_t>(_mesh.vertices.size());
        auto& v = _mesh.vertices;
        const uint32_t* tris = nullptr;
        static constexpr uint32_t negY[] = {2, 1, 0, 1, 3, 0}, posY[] = {0, 1, 2, 0, 3, 1},
                                  negZ[] = {0, 1, 2, 3, 0, 2}, posZ[] = {0, 1, 2, 1, 3, 2},
                                  negX[] = {0, 1, 2, 3, 0, 2}, posX[] = {0, 1, 2, 0, 3, 1};
        switch (face) {
        case MeshFace::NegY:
            v.insert(v.end(), {{x + w, y, z + h}, {x, y, z}, {x, y, z + h}, {x + w, y, z}});
            tris = negY;
            break;
        case MeshFace::PosY:
            v.insert(v.end(), {{x + w, y + 1, z + h}, {x, y + 1, z}, {x, y + 1, z + h}, {x + w, y + 1, z}});
            tris = posY;
            break;
        case MeshFace::NegZ:
            v.insert(v.end(), {{x + w, y + h, z}, {x + w, y, z}, {x, y, z}, {x, y + h, z}});
            tris = negZ;
            break;
        case MeshFace::PosZ:
            v.insert(v.end(), {{x + w, y + h, z + 1}, {x, y + h, z + 1}, {x + w, y, z + 1}, {x, y, z + 1}});
            tris = posZ;
            break;
        case MeshFace::NegX: // w runs along z, h along y
            v.insert(v.end(), {{x, y, z}, {x, y, z + w}, {x, y + h, z + w}, {x, y + h, z}});
            tris = negX;
            break;
        default:
            v.insert(v.end(), {{x + 1, y, z}, {x + 1, y + h, z + w}, {x + 1, y, z + w}, {x + 1, y + h, z}});
            tris = posX;
            break;
        }
        _mesh.colors.insert(_mesh.colors.end(), 4, _color);
        for (int i = 0; i < 6; ++i)
            _mesh.indices.push_back(base + tris[i]);
    }

private:
    Host::Mesh& _mesh;
    Host::Color _color{};
};

// Corner slots 0..7 = (x bit << 2) | (y bit << 1) | z bit of the quad's corner.
class OptimizedEmitter {
public:
    explicit OptimizedEmitter(Host::Mesh& mesh) : _mesh(mesh) {}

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
            Face({{0b000, {x, y, z}}, {0b001, {x, y, z + h}}, {0b101, {x + w, y, z + h}}, {0b100, {x + w, y, z}}}, {0b000, 0b100, 0b001, 0b100, 0b101, 0b001});
            break;
        case MeshFace::PosY:
            Clear({0b010, 0b011, 0b111, 0b110});
            Face({{0b010, {x, y + 1, z}}, {0b011, {x, y + 1, z + h}}, {0b111, {x + w, y + 1, z + h}}, {0b110, {x + w, y + 1, z}}}, {0b010, 0b011, 0b110, 0b011, 0b111, 0b110});
            break;
        case MeshFace::NegZ:
            Clear({0b100, 0b110, 0b010});
            Face({{0b000, {x, y, z}}, {0b010, {x, y + h, z}}, {0b110, {x + w, y + h, z}}, {0b100, {x + w, y, z}}}, {0b000, 0b010, 0b110, 0b110, 0b100, 0b000});
            _keptWidth = iw;
            _keptHeight = ih;
            break;
        case MeshFace::PosZ:
            if (iw != _keptWidth)
                Clear({0b111, 0b101});
            if (ih != _keptHeight)
                Clear({0b111, 0b011});
            _keptHeight = ih;
            Face({{0b011, {x, y + h, z + 1}}, {0b111, {x + w, y + h, z + 1}}, {0b101, {x + w, y, z + 1}}, {0b001, {x, y, z + 1}}}, {0b011, 0b001, 0b101, 0b111, 0b011, 0b101});
            break;
        case MeshFace::NegX: // w runs along z, h along y
            if (ih != _keptHeight)
                Clear({0b010, 0b011});
            Clear({0b001, 0b011});
            Face({{0b000, {x, y, z}}, {0b010, {x, y + h, z}}, {0b011, {x, y + h, z + w}}, {0b001, {x, y, z + w}}}, {0b000, 0b001, 0b011, 0b000, 0b011, 0b010});
            break;
        default:
            if (ih != _keptHeight)
                Clear({0b111, 0b110});
            Clear({0b111, 0b101});
            Face({{0b100, {x + 1, y, z}}, {0b110, {x + 1, y + h, z}}, {0b111, {x + 1, y + h, z + w}}, {0b101, {x + 1, y, z + w}}}, {0b100, 0b110, 0b111, 0b101, 0b100, 0b111});
            break;
        }
    }

private:
    void Clear(std::initializer_list<int> slots) {
        for (int s : slots)
            _slots[s] = -1;
    }
    // The slot's vertex when it sits exactly at pos, else a new vertex there.
    // Reusing a corner from another position would tear a hole in the mesh.
    void Slot(int slot, const Vector3& pos) {
        int index = _slots[slot];
        if (index >= 0 && _mesh.vertices[index] == pos)
            return;
        _slots[slot] = static_cast<int>(_mesh.vertices.size());
        _mesh.vertices.push_back(pos);
        _mesh.colors.push_back(_color);
    }
    struct Corner {
        int slot;
        Vector3 pos;
    };
    // Resolves the four corners in order (the order new vertices are
    // appended), then the two triangles named by slot.
    void Face(std::initializer_list<Corner> corners, std::initializer_list<int> triangles) {
        for (const Corner& c : corners)
            Slot(c.slot, c.pos);
        for (int s : triangles)
            _mesh.indices.push_back(static_cast<uint32_t>(_slots[s]));
    }

    Host::Mesh& _mesh;
    Host::Color _color{};
    int _slots[8];
    int _keptWidth = -1, _keptHeight = -1;
};

template <typename Emitter>
void Generate(int sizeX, int sizeY, int sizeZ, int* cells, Host::Mesh& mesh) {
    mesh.Clear();
    if (sizeX <= 0 || sizeY <= 0 || sizeZ <= 0 || !cells)
        return;
    const Grid g{cells, sizeX, sizeY, sizeZ, sizeX, sizeX * sizeY};
    const int count = sizeX * sizeY * sizeZ;
    for (int i = 0; i < count; ++i)
        if (cells[i] != 0)
            cells[i] &= ~MeshFace::All;

    Emitter emit(mesh);
    const int sy = g.strideY, sz = g.strideZ;
    for (int x = 0; x < sizeX; ++x) {
        for (int y = 0; y < sizeY; ++y) {
            int index = x + sy * y;
            for (int z = 0; z < sizeZ; ++z, index += sz) {
                int cell = cells[index];
                if (cell == 0)
                    continue;
                int bits = 0;
                if (z + 1 < sizeZ && cells[index + sz] != 0) bits |= MeshFace::PosZ;
                if (y + 1 < sizeY && cells[index + sy] != 0) bits |= MeshFace::PosY;
                if (x + 1 < sizeX && cells[index + 1] != 0) bits |= MeshFace::PosX;
                if (x > 0 && cells[index - 1] != 0) bits |= MeshFace::NegX;
                if (z > 0 && cells[index - sz] != 0) bits |= MeshFace::NegZ;
                if (y > 0 && cells[index - sy] != 0) bits |= MeshFace::NegY;
                cell |= bits;
                cells[index] = cell;
                if ((cell & MeshFace::All) == MeshFace::All)
                    continue;

                emit.BeginCell(CellColor(cell));
                const float fx = static_cast<float>(x), fy = static_cast<float>(y), fz = static_cast<float>(z);
                int w, h;
                // -y, +y: x then z; -z, +z: x then y; -x, +x: z then y.
                if (!(cells[index] & MeshFace::NegY)) {
                    MergeRect(g, index, MeshFace::NegY, 1, sizeX - x, sz, sizeZ - z, w, h);
                    emit.Quad(MeshFace::NegY, fx, fy, fz, float(w), float(h));
                }
                if (!(cells[index] & MeshFace::PosY)) {
                    MergeRect(g, index, MeshFace::PosY, 1, sizeX - x, sz, sizeZ - z, w, h);
                    emit.Quad(MeshFace::PosY, fx, fy, fz, float(w), float(h));
                }
                if (!(cells[index] & MeshFace::NegZ)) {
                    MergeRect(g, index, MeshFace::NegZ, 1, sizeX - x, sy, sizeY - y, w, h);
                    emit.Quad(MeshFace::NegZ, fx, fy, fz, float(w), float(h));
                }
                if (!(cells[index] & MeshFace::PosZ)) {
                    MergeRect(g, index, MeshFace::PosZ, 1, sizeX - x, sy, sizeY - y, w, h);
                    emit.Quad(MeshFace::PosZ, fx, fy, fz, float(w), float(h));
                }
                if (!(cells[index] & MeshFace::NegX)) {
                    MergeRect(g, index, MeshFace::NegX, sz, sizeZ - z, sy, sizeY - y, w, h);
                    emit.Quad(MeshFace::NegX, fx, fy, fz, float(w), float(h));
                }
                if (!(cells[index] & MeshFace::PosX)) {
                    MergeRect(g, index, MeshFace::PosX, sz, sizeZ - z, sy, sizeY - y, w, h);
                    emit.Quad(MeshFace::PosX, fx, fy, fz, float(w), float(h));
                }
            }
        }
    }
}

} // namespace

void GenerateVoxelMesh(int sizeX, int sizeY, int sizeZ, int* cells, Host::Mesh& mesh) {
    Generate<PlainEmitter>(sizeX, sizeY, sizeZ, cells, mesh);
}

void GenerateOptimizedVoxelMesh(int sizeX, int sizeY, int sizeZ, int* cells, Host::Mesh& mesh) {
    Generate<OptimizedEmitter>(sizeX, sizeY, sizeZ, cells, mesh);
}

} // namespace VoxelEngine

namespace VoxelEngine {

void RecalculateNormals(Host::Mesh& mesh) {
    mesh.normals.assign(mesh.vertices.size(), Host::Vector3(0.0f));
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        if (a >= mesh.vertices.size() || b >= mesh.vertices.size() || c >= mesh.vertices.size())
            continue;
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
