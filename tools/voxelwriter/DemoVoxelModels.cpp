/*
 * Paints small grids of coloured cells and returns them as a named list, next to a table that
 * stacks some of them into a tower. Each builder allocates a grid, fills it with boxes or with a
 * test per cell, and returns it; where shapes overlap, the later paint wins, so the order of the
 * calls is part of the shape. Cells that are not painted keep what the grid's constructor gave
 * them. The tower table refers to models by name, so its names must match those in the model list.
 */
#include "DemoVoxelModels.h"

#include "voxels/grid/Utilities.h"

namespace Kestrine::Tools {
namespace {

using VoxelEngine::NativeArray3d;
using VoxelEngine::Utilities;

// Packs a colour into one cell value; the layout is left to MakeCell, so the builders do not
// depend on it.
int Rgb(uint8_t r, uint8_t g, uint8_t b) { return Utilities::MakeCell(r, g, b); }

// The upper bounds are exclusive: x0 = 0 and x1 = 12 fill cells 0 to 11. Parts outside the grid
// are skipped, and a box whose end is not above its start paints nothing.
void Box(NativeArray3d<int>& g, int x0, int y0, int z0, int x1, int y1, int z1, int cell) {
    for (int z = z0; z < z1; ++z)
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (g.IsCoordsValid(x, y, z)) g(x, y, z) = cell;
}

// Colours are packed cells from Rgb. The cargo box replaces the cabin, while the light bar is
// drawn on top of either shape.
struct CarStyle {
    int body, roof, glass;
    bool lightBar; // police
    bool cargoBox; // van
};

// A car along +z: 12 wide, 9 high, 24 long; wheels at the four corners.
NativeArray3d<int> Car(const CarStyle& style) {
    NativeArray3d<int> g(12, 9, 24);
    const int tyre = Rgb(25, 25, 28), rim = Rgb(150, 150, 155), head = Rgb(250, 240, 190), tail = Rgb(200, 20, 20),
              bumper = Rgb(60, 60, 65);
    // The chassis stops one layer short at both ends, at z = 0 and z = 23, which the bumpers fill.
    Box(g, 0, 1, 1, 12, 4, 23, style.body); // chassis
    Box(g, 1, 1, 0, 11, 3, 1, bumper);      // front bumper
    Box(g, 1, 1, 23, 11, 3, 24, bumper);    // rear bumper
    // The lamps sit at y = 3, just above the bumpers, which fill y = 1 and 2. These writes bypass
    // the bounds check in Box, so they must stay inside the grid.
    for (int x : {1, 2, 9, 10}) {
        g(x, 3, 0) = head;
        g(x, 3, 23) = tail;
    }
    if (style.cargoBox) {
        Box(g, 0, 4, 8, 12, 8, 23, style.body); // cargo box
        Box(g, 1, 4, 3, 11, 7, 8, style.roof);  // cab
        // Repaints the front layer of the cab, so it has to come after the cab itself.
        Box(g, 1, 5, 3, 11, 7, 4, style.glass); // windscreen
    } else {
        Box(g, 1, 4, 7, 11, 7, 17, style.roof);   // cabin
        Box(g, 1, 5, 7, 11, 6, 8, style.glass);   // windscreen
        Box(g, 1, 5, 16, 11, 6, 17, style.glass); // rear window
        // Leaving out z = 12 keeps one column of roof colour as a pillar between the front and
        // rear side windows.
        for (int z = 8; z < 16; ++z)
            if (z != 12) {
                g(1, 5, z) = style.glass; // side windows
                g(10, 5, z) = style.glass;
            }
    }
    // The bar lies at y = 7, directly on the cabin, whose top layer is y = 6.
    if (style.lightBar) {
        Box(g, 3, 7, 11, 6, 8, 13, Rgb(30, 60, 230));
        Box(g, 6, 7, 11, 9, 8, 13, Rgb(230, 30, 30));
    }
    // The wheels come last because they replace chassis cells at y = 1 and 2. Each is 2 wide, 3
    // high and 4 long, and the rim takes the middle two cells of the outer face, x = 0 or x = 11.
    for (int z0 : {3, 17})
        for (int x0 : {0, 10}) {
            Box(g, x0, 0, z0, x0 + 2, 3, z0 + 4, tyre);
            g(x0 == 0 ? 0 : 11, 1, z0 + 1) = rim;
            g(x0 == 0 ? 0 : 11, 1, z0 + 2) = rim;
        }
    return g;
}

NativeArray3d<int> Crate() {
    NativeArray3d<int> g(8, 8, 8);
    const int wood = Rgb(160, 110, 60), plank = Rgb(120, 80, 40);
    Box(g, 0, 0, 0, 8, 8, 8, wood);
    for (int i = 0; i < 8; ++i) // edges in darker planks
        for (int j : {0, 7})
            for (int k : {0, 7}) {
                // With i running along one axis and j and k picking the ends of the other two, the
                // three writes cover all twelve edges. Corner cells are written more than once,
                // with the same colour.
                g(i, j, k) = plank;
                g(j, i, k) = plank;
                g(j, k, i) = plank;
            }
    return g;
}

NativeArray3d<int> Barrel() {
    NativeArray3d<int> g(8, 10, 8);
    const int steel = Rgb(40, 110, 60), hoop = Rgb(30, 30, 30);
    for (int y = 0; y < 10; ++y)
        for (int z = 0; z < 8; ++z)
            for (int x = 0; x < 8; ++x) {
                // The centre lies between cells 3 and 4, so the circle is symmetric in an even
                // width. Cell (0, 2) has 12.25 + 2.25 = 14.5 and is kept; (0, 1) has 18.5 and is
                // left out, which rounds the corners.
                float dx = x - 3.5f, dz = z - 3.5f;
                if (dx * dx + dz * dz <= 16.0f) g(x, y, z) = (y == 2 || y == 7) ? hoop : steel;
            }
    return g;
}

NativeArray3d<int> TrafficCone() {
    NativeArray3d<int> g(6, 9, 6);
    const int orange = Rgb(250, 120, 20), white = Rgb(245, 245, 245), base = Rgb(35, 35, 35);
    Box(g, 0, 0, 0, 6, 1, 6, base);
    for (int y = 1; y < 9; ++y) {
        // The radius shrinks by 0.3 per layer, from 2.5 at y = 1.
        float r = 2.8f - y * 0.3f;
        for (int z = 0; z < 6; ++z)
            for (int x = 0; x < 6; ++x) {
                float dx = x - 2.5f, dz = z - 2.5f;
                // The extra 0.3 keeps the narrow layers from vanishing. At y = 7 the radius is
                // 0.7, so the limit is 0.79 and the four middle cells, at 0.5, stay; 0.49 alone
                // would drop them.
                if (dx * dx + dz * dz <= r * r + 0.3f) g(x, y, z) = (y == 4 || y == 5) ? white : orange;
            }
    }
    return g;
}

NativeArray3d<int> Bench() {
    NativeArray3d<int> g(16, 6, 5);
    const int wood = Rgb(150, 95, 50), iron = Rgb(45, 45, 50);
    Box(g, 0, 2, 0, 16, 3, 4, wood); // seat
    Box(g, 0, 3, 4, 16, 6, 5, wood); // back
    // Legs one cell in from both ends, filling y = 0 and 1 so that they meet the seat at y = 2.
    for (int x : {1, 14}) {
        Box(g, x, 0, 0, x + 1, 2, 1, iron);
        Box(g, x, 0, 3, x + 1, 2, 4, iron);
    }
    return g;
}

NativeArray3d<int> Hydrant() {
    NativeArray3d<int> g(5, 8, 5);
    const int red = Rgb(210, 30, 30), cap = Rgb(230, 200, 40);
    Box(g, 1, 0, 1, 4, 7, 4, red);
    // A bar through the column that sticks out one cell on both sides along x.
    Box(g, 0, 4, 2, 5, 5, 3, red);
    Box(g, 2, 7, 2, 3, 8, 3, cap);
    return g;
}

// Building blocks: 16 x 16 x 16 segments the city stacks into houses.
NativeArray3d<int> WallBlock(int brick, int mortar, bool windows) {
    NativeArray3d<int> g(16, 16, 16);
    const int glass = Rgb(130, 180, 220), frame = Rgb(235, 235, 230);
    for (int z = 0; z < 16; ++z)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // Only the four sides are filled; the block has no floor or ceiling of its own.
                bool shell = x == 0 || x == 15 || z == 0 || z == 15;
                if (!shell) continue;
                // Every third row is mortar, and upright joints come every six cells, moved by two
                // per course so they do not line up. On the z = 0 face the course at y = 0 has
                // joints at x = 0, 6 and 12, the one at y = 3 at x = 4 and 10.
                bool joint = y % 3 == 2 || ((x + z + (y / 3) * 2) % 6 == 0);
                g(x, y, z) = joint ? mortar : brick;
            }
    if (windows)
        for (int side = 0; side < 2; ++side)
            for (int x0 : {3, 9}) {
                int z = side == 0 ? 0 : 15;
                // The frame is painted first and the glass over it, which leaves a rim one cell
                // wide. The frames span x = 2 to 7 and 8 to 13, so they meet without overlapping.
                // Only the two z faces get windows.
                Box(g, x0 - 1, 4, z, x0 + 5, 12, z + 1, frame);
                Box(g, x0, 5, z, x0 + 4, 11, z + 1, glass);
            }
    return g;
}

NativeArray3d<int> RoofBlock() {
    NativeArray3d<int> g(16, 8, 16);
    const int tile = Rgb(140, 50, 40), ridge = Rgb(100, 35, 30);
    // Each layer is one cell shorter at both z ends: 0 to 15 at the bottom, 7 to 8 at the top. The
    // height must stay half the depth for the slopes to meet in the ridge.
    for (int y = 0; y < 8; ++y) Box(g, 0, y, y, 16, y + 1, 16 - y, y == 7 ? ridge : tile);
    return g;
}

// A block of stone that breaks into fragments when something heavy lands on it.
NativeArray3d<int> StoneBlock() {
    NativeArray3d<int> g(8, 8, 8);
    const int stone = Rgb(150, 150, 145), fleck = Rgb(115, 115, 110);
    // A fixed formula instead of random numbers, so the model is the same on each run. Cell (0, 2,
    // 1) gives 6 + 5 = 11 and is a fleck.
    for (int z = 0; z < 8; ++z)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) g(x, y, z) = (x * 7 + y * 3 + z * 5) % 11 == 0 ? fleck : stone;
    return g;
}

// A stone slab that breaks: a crate's lid, or the ledge on the tower's weak
// storey, where something heavy lands.
NativeArray3d<int> StoneSlab() {
    NativeArray3d<int> g(8, 2, 8);
    const int stone = Rgb(135, 135, 140), fleck = Rgb(100, 100, 105);
    for (int z = 0; z < 8; ++z)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 8; ++x) g(x, y, z) = (x * 5 + y * 3 + z * 7) % 9 == 0 ? fleck : stone;
    return g;
}

// The cluster tower's parts: a solid base, hollow storeys with a floor slab
// and a roof block.
NativeArray3d<int> TowerBase() {
    NativeArray3d<int> g(16, 4, 16);
    Box(g, 0, 0, 0, 16, 4, 16, Rgb(110, 110, 115));
    return g;
}

NativeArray3d<int> TowerStorey() {
    NativeArray3d<int> g(16, 6, 16);
    const int wall = Rgb(200, 180, 140), slab = Rgb(150, 140, 120), glass = Rgb(130, 180, 220);
    Box(g, 0, 0, 0, 16, 1, 16, slab);
    for (int y = 1; y < 6; ++y)
        for (int i = 0; i < 16; ++i)
            for (int side : {0, 15}) {
                // Columns 0, 5, 10 and 15 stay wall, giving three panes of four cells per side.
                // The corner cells are written by two sides, but both make them wall, so the order
                // does not matter.
                const int cell = (y >= 2 && y <= 4 && i % 5 != 0) ? glass : wall;
                g(i, y, side) = cell;
                g(side, y, i) = cell;
            }
    return g;
}

NativeArray3d<int> TowerRoof() {
    NativeArray3d<int> g(16, 3, 16);
    Box(g, 0, 0, 0, 16, 3, 16, Rgb(90, 60, 50));
    return g;
}

} // namespace

// Each height is the sum of the model heights below it: 4, then 4 + 6 = 10, then 10 + 6 = 16. If a
// model gets taller or shorter, the parts above it must move too, or they overlap or come apart.
std::vector<ClusterPart> ClusterTowerParts() {
    // The first storey is the weak one: a stone ledge juts out of its south
    // wall, and a hit there takes a tenth of it.
    return {{"Base", "Buildings/TowerBase", {0, 0, 0}, true, 35, false},
            {"Storey 1", "Buildings/TowerStorey", {0, 4, 0}, false, 10, true},
            {"Storey 2", "Buildings/TowerStorey", {0, 10, 0}, false, 35, false},
            {"Roof", "Buildings/TowerRoof", {0, 16, 0}, false, 35, false}};
}

// Names must be unique, because each one becomes a file path and the writer's key for the grid.
std::vector<VoxelModel> DemoVoxelModels() {
    std::vector<VoxelModel> models;
    // The style values go by position: body, roof, glass, light bar, cargo box. Two swapped
    // colours would still compile.
    models.push_back({"Cars/Sedan", Car({Rgb(40, 90, 200), Rgb(35, 80, 180), Rgb(150, 200, 235), false, false})});
    models.push_back({"Cars/Police", Car({Rgb(240, 240, 240), Rgb(20, 20, 25), Rgb(150, 200, 235), true, false})});
    models.push_back({"Cars/Taxi", Car({Rgb(245, 200, 30), Rgb(230, 185, 25), Rgb(150, 200, 235), false, false})});
    models.push_back({"Cars/Van", Car({Rgb(200, 200, 195), Rgb(190, 190, 185), Rgb(150, 200, 235), false, true})});
    models.push_back({"Props/Crate", Crate()});
    models.push_back({"Props/Barrel", Barrel()});
    models.push_back({"Props/TrafficCone", TrafficCone()});
    models.push_back({"Props/Bench", Bench()});
    models.push_back({"Props/Hydrant", Hydrant()});
    models.push_back({"Buildings/BrickWall", WallBlock(Rgb(170, 70, 50), Rgb(200, 190, 175), false)});
    models.push_back({"Buildings/BrickWindows", WallBlock(Rgb(170, 70, 50), Rgb(200, 190, 175), true)});
    models.push_back({"Buildings/ConcreteWindows", WallBlock(Rgb(175, 175, 170), Rgb(150, 150, 145), true)});
    models.push_back({"Buildings/Roof", RoofBlock()});
    models.push_back({"Props/StoneBlock", StoneBlock()});
    models.push_back({"Props/StoneSlab", StoneSlab()});
    models.push_back({"Buildings/TowerBase", TowerBase()});
    models.push_back({"Buildings/TowerStorey", TowerStorey()});
    models.push_back({"Buildings/TowerRoof", TowerRoof()});
    return models;
}

} // namespace Kestrine::Tools
