// A frame's meshes in drawing order, worked out once on the submitting
// thread (uploads included) and then drawn by one or several mesh passes:
// the opaque front to back with copies of one mesh grouped for instancing,
// the transparent back to front, each with the screen rectangle it can
// touch, so that a pass drawing one band of the screen skips the rest.
#pragma once

#include "host/desktop/CoveredSides.h"
#include "host/desktop/GpuMeshCache.h"
#include "host/render/DrawList.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Host::Desktop {

// Pixels [x0, x1) x [y0, y1), y up as in GL.
struct ScreenRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Overlaps(const ScreenRect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

struct MeshQueue {
    struct Item {
        float key; // distance, weighted for sorting
        const MeshDraw* draw;
        const GpuBuffers* buffers;
        ScreenRect screen;
        int group = -1;     // opaque copies of one mesh drawn as instances: index into `groups`
        bool leads = false; // the nearest of its group: the group is drawn at its place
        uint8_t hidden = 0; // local BoxSide bits whose faces a neighbour covers, and OnlyOwnSides
    };
    std::vector<Item> opaque, transparent;
    std::vector<std::vector<uint32_t>> groups; // indices into `opaque`, nearest first
    struct Outline {
        const MeshDraw* draw;
        const GpuBuffers* buffers;
    };
    std::vector<Outline> outlines; // in list order

    // `coverSides`: work out which opaque meshes' boundary sides neighbours cover.
    void Build(const DrawList& list, GpuMeshCache& cache, int width, int height, bool coverSides = true);

private:
    void FindCoveredSides(const DrawList& list, GpuMeshCache& cache, Vector3 eye);
    CoveredSides _covered;
    std::vector<CoveredSides::Box> _boxes;
    std::vector<uint8_t> _coveredBits, _sealed;
    std::vector<CoveredSides::SideMap> _sideMaps;
};

} // namespace Host::Desktop
