/*
 * Turns a voxel grid into a mesh by visiting one cell at a time and growing each uncovered face
 * into a rectangle of matching cells. Flags in the cells carry the state: a set flag means that
 * side is hidden by a solid neighbour or already part of a quad. Each rectangle goes either to a
 * writer that adds four fresh vertices or to one that shares corners among the faces of one start
 * cell. The order of cells, faces and corners decides the output, so changing any of them changes
 * the mesh.
 */
#include "ReferenceMesher.h"

#include "voxels/grid/Utilities.h"
#include "voxels/meshing/VoxelMesher.h"

#include <array>

namespace VoxelEngine::Testing {
namespace {

using Host::Vector3;

// One side of a cell: its flag, the step to the neighbour there, and the axes a quad grows along,
// counted 0 to 2 for x, y, z. On the two x faces the width runs along z and the height along y.
struct Face {
    int bit;
    int normal[3];
    int first, second; // axes of width and height
};
// In the order a start cell's faces are handled.
constexpr Face Faces[6] = {
    {MeshFace::NegY, {0, -1, 0}, 0, 2}, {MeshFace::PosY, {0, 1, 0}, 0, 2},  {MeshFace::NegZ, {0, 0, -1}, 0, 1},
    {MeshFace::PosZ, {0, 0, 1}, 0, 1},  {MeshFace::NegX, {-1, 0, 0}, 2, 1}, {MeshFace::PosX, {1, 0, 0}, 2, 1},
};

// A view of the caller's cells, which it does not own. At makes no range check, so callers test
// Inside first for a neighbour.
struct Grid {
    int size[3];
    int* cells;
    bool Inside(const int c[3]) const {
        for (int k = 0; k < 3; ++k)
            if (c[k] < 0 || c[k] >= size[k]) return false;
        return true;
    }
    // x varies fastest, then y, then z: in a grid 4 wide and 3 high, cell (1, 2, 1) is at 1 + 4 *
    // (2 + 3 * 1) = 21. The casts keep the products from overflowing int.
    int& At(const int c[3]) const { return cells[c[0] + size_t(size[0]) * (c[1] + size_t(size[1]) * c[2])]; }
};

// Plain quads: four corners as listed per face, triangle offsets per face.
void PlainQuad(Host::Mesh& mesh, int bit, float x, float y, float z, float w, float h, const Host::Color& color) {
    std::array<Vector3, 4> v;
    std::array<int, 6> t;
    // The corner order differs from face to face, but every triangle is wound so that the cross
    // product of its edges points out of the cell. Positive faces lie one unit further along their
    // axis.
    switch (bit) {
    case MeshFace::NegY:
        v = {Vector3{x + w, y, z + h}, {x, y, z}, {x, y, z + h}, {x + w, y, z}}, t = {2, 1, 0, 1, 3, 0};
        break;
    case MeshFace::PosY:
        v = {Vector3{x + w, y + 1, z + h}, {x, y + 1, z}, {x, y + 1, z + h}, {x + w, y + 1, z}}, t = {0, 1, 2, 0, 3, 1};
        break;
    case MeshFace::NegZ:
        v = {Vector3{x + w, y + h, z}, {x + w, y, z}, {x, y, z}, {x, y + h, z}}, t = {0, 1, 2, 3, 0, 2};
        break;
    case MeshFace::PosZ:
        v = {Vector3{x + w, y + h, z + 1}, {x, y + h, z + 1}, {x + w, y, z + 1}, {x, y, z + 1}}, t = {0, 1, 2, 1, 3, 2};
        break;
    case MeshFace::NegX:
        v = {Vector3{x, y, z}, {x, y, z + w}, {x, y + h, z + w}, {x, y + h, z}}, t = {0, 1, 2, 3, 0, 2};
        break;
    default:
        v = {Vector3{x + 1, y, z}, {x + 1, y + h, z + w}, {x + 1, y, z + w}, {x + 1, y + h, z}}, t = {0, 1, 2, 0, 3, 1};
        break;
    }
    // Taken before the corners are added, because the offsets in t count from this quad's first
    // vertex.
    const auto base = uint32_t(mesh.vertices.size());
    for (const Vector3& p : v) {
        mesh.vertices.push_back(p);
        mesh.colors.push_back(color);
    }
    for (int i : t) mesh.indices.push_back(base + uint32_t(i));
}

// Shared corners of one start cell: slots named by (x, y, z) low/high bits.
struct Slots {
    // Vertex number held for each corner, -1 for none; 0b100 is the corner high in x and low in y
    // and z.
    int index[8];
    // Quad size left by an earlier z face, or -1, which no real size equals.
    int keptWidth = -1, keptHeight = -1;
    void Begin() {
        for (int& i : index) i = -1;
        keptWidth = keptHeight = -1;
    }
};

// Empties the slots this face must not take over, then adds vertices only for corners whose slot
// is empty or holds another position. Emptying a slot forces a new vertex even where the old one
// would fit, so these lists decide the vertex count. A lone cell gets 4 + 4 + 3 + 0 + 2 + 2 = 15
// vertices, against 24 from PlainQuad.
void OptimizedQuad(Host::Mesh& mesh, Slots& s, int bit, float x, float y, float z, int w, int h,
                   const Host::Color& color) {
    struct Corner {
        int slot;
        Vector3 pos;
    };
    const float fw = float(w), fh = float(h);
    std::array<Corner, 4> corners;
    std::array<int, 6> tris;
    auto clear = [&](std::initializer_list<int> slots) {
        for (int i : slots) s.index[i] = -1;
    };
    switch (bit) {
    case MeshFace::NegY:
        clear({0b000, 0b001, 0b101, 0b100});
        corners = {
            Corner{0b000, {x, y, z}}, {0b001, {x, y, z + fh}}, {0b101, {x + fw, y, z + fh}}, {0b100, {x + fw, y, z}}};
        tris = {0b000, 0b100, 0b001, 0b100, 0b101, 0b001};
        break;
    case MeshFace::PosY:
        clear({0b010, 0b011, 0b111, 0b110});
        corners = {Corner{0b010, {x, y + 1, z}},
                   {0b011, {x, y + 1, z + fh}},
                   {0b111, {x + fw, y + 1, z + fh}},
                   {0b110, {x + fw, y + 1, z}}};
        tris = {0b010, 0b011, 0b110, 0b011, 0b111, 0b110};
        break;
    case MeshFace::NegZ:
        clear({0b100, 0b110, 0b010, 0b110});
        corners = {
            Corner{0b000, {x, y, z}}, {0b010, {x, y + fh, z}}, {0b110, {x + fw, y + fh, z}}, {0b100, {x + fw, y, z}}};
        tris = {0b000, 0b010, 0b110, 0b110, 0b100, 0b000};
        // The faces handled after this one compare their own size with these to decide which far
        // corners to drop.
        s.keptWidth = w, s.keptHeight = h;
        break;
    case MeshFace::PosZ:
        // If this start cell had no NegZ quad, both kept sizes are still -1 and both tests drop
        // their corners.
        if (w != s.keptWidth) clear({0b111, 0b101});
        if (h != s.keptHeight) clear({0b111, 0b011});
        s.keptHeight = h;
        corners = {Corner{0b011, {x, y + fh, z + 1}},
                   {0b111, {x + fw, y + fh, z + 1}},
                   {0b101, {x + fw, y, z + 1}},
                   {0b001, {x, y, z + 1}}};
        tris = {0b011, 0b001, 0b101, 0b111, 0b011, 0b101};
        break;
    case MeshFace::NegX:
        if (h != s.keptHeight) clear({0b010, 0b011});
        clear({0b001, 0b011});
        corners = {
            Corner{0b000, {x, y, z}}, {0b010, {x, y + fh, z}}, {0b011, {x, y + fh, z + fw}}, {0b001, {x, y, z + fw}}};
        tris = {0b000, 0b001, 0b011, 0b000, 0b011, 0b010};
        break;
    default:
        if (h != s.keptHeight) clear({0b111, 0b110});
        clear({0b111, 0b101});
        corners = {Corner{0b100, {x + 1, y, z}},
                   {0b110, {x + 1, y + fh, z}},
                   {0b111, {x + 1, y + fh, z + fw}},
                   {0b101, {x + 1, y, z + fw}}};
        tris = {0b100, 0b110, 0b111, 0b101, 0b100, 0b111};
        break;
    }
    for (const Corner& c : corners) {
        // A corner elsewhere is not shared: reusing it would tear a hole.
        if (s.index[c.slot] >= 0 && mesh.vertices[size_t(s.index[c.slot])] == c.pos) continue;
        s.index[c.slot] = int(mesh.vertices.size());
        mesh.vertices.push_back(c.pos);
        mesh.colors.push_back(color);
    }
    // Must follow the loop above, which leaves all four slots of this face with a valid vertex
    // number.
    for (int slot : tris) mesh.indices.push_back(uint32_t(s.index[slot]));
}

} // namespace

// Writes its flags into `cells` and leaves them there, so the caller's array is changed on return.
void ReferenceVoxelMesh(int sizeX, int sizeY, int sizeZ, int* cells, bool optimized, Host::Mesh& mesh) {
    mesh.Clear();
    const Grid g{{sizeX, sizeY, sizeZ}, cells};
    const size_t count = size_t(sizeX) * sizeY * sizeZ;
    // Flags left from an earlier run would make faces look covered.
    for (size_t i = 0; i < count; ++i)
        if (cells[i] != 0) cells[i] &= ~MeshFace::All;
    Slots slots;
    for (int x = 0; x < sizeX; ++x)
        for (int y = 0; y < sizeY; ++y)
            for (int z = 0; z < sizeZ; ++z) {
                const int at[3] = {x, y, z};
                int& start = g.At(at);
                if (start == 0) continue;
                int solidSides = 0;
                for (const Face& f : Faces) {
                    const int n[3] = {x + f.normal[0], y + f.normal[1], z + f.normal[2]};
                    if (g.Inside(n) && g.At(n) != 0) {
                        // A cell learns of its solid neighbours only when its own turn comes, so a
                        // quad started earlier may already have run over a hidden side.
                        start |= f.bit;
                        solidSides |= f.bit;
                    }
                }
                if (solidSides == MeshFace::All) continue;
                Color32 c = Utilities::VoxelColor(start);
                const Host::Color color{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f};
                slots.Begin();
                for (const Face& f : Faces) {
                    // Besides the hidden sides, start holds flags set by quads of earlier cells
                    // that reached this one.
                    if ((solidSides & f.bit) || (start & f.bit)) continue;
                    auto fits = [&](const int p[3]) {
                        if (!g.Inside(p)) return false;
                        const int cell = g.At(p);
                        // Cells join a quad only if they agree in everything above the lowest
                        // eight bits.
                        return cell != 0 && !(cell & f.bit) && uint32_t(cell ^ start) <= 255u;
                    };
                    int width = 0;
                    // The start cell counts without a test; each further cell must fit, so the
                    // width is at least 1.
                    for (int p[3] = {x, y, z}; width == 0 || fits(p); ++p[f.first]) ++width;
                    // The height is the shortest run over all columns: runs of 3, 2 and 5 give 2.
                    // The initial value only has to exceed any run.
                    int height = 1 << 30;
                    for (int i = 0; i < width; ++i) {
                        int column[3] = {x, y, z};
                        column[f.first] += i;
                        int run = 0;
                        for (int p[3] = {column[0], column[1], column[2]}; run == 0 || fits(p); ++p[f.second]) ++run;
                        if (run < height) height = run;
                    }
                    for (int i = 0; i < width; ++i)
                        for (int j = 0; j < height; ++j) {
                            int p[3] = {x, y, z};
                            p[f.first] += i;
                            p[f.second] += j;
                            // Keeps the cells under this quad from emitting the same face again.
                            g.At(p) |= f.bit;
                        }
                    if (optimized)
                        OptimizedQuad(mesh, slots, f.bit, float(x), float(y), float(z), width, height, color);
                    else
                        PlainQuad(mesh, f.bit, float(x), float(y), float(z), float(width), float(height), color);
                }
            }
}

} // namespace VoxelEngine::Testing
