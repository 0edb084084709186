// A mesh's triangles reordered by facing: per axis, the faces towards +axis
// by falling plane coordinate, then those towards -axis the same way, so the
// faces a camera can see on one axis are one run of indices. Other triangles
// come last and are always drawn. Lets the renderer skip, before the GPU,
// the axis-aligned faces that turn away from the camera.
//
// It also knows the faces that lie on the mesh's own boundary (the six
// planes of its box, the faces there pointing out): the ends of each run, so a
// draw can leave out a side that a neighbour's solid side covers (chunks of
// one building side by side), and which sides faces cover wholly.
#pragma once

#include "host/mesh/Mesh.h"

#include <cstdint>
#include <vector>

namespace Host::Desktop {

// The six sides of a box: 2 * axis for its high side (facing +axis), 2 * axis + 1 for its low side.
namespace BoxSide {
constexpr int High(int axis) { return 2 * axis; }
constexpr int Low(int axis) { return 2 * axis + 1; }
constexpr uint8_t Bit(int side) { return static_cast<uint8_t>(1u << side); }
// Beside the side bits: of the axis-aligned faces, only those on the box's own sides.
constexpr uint8_t OnlyOwnSides = 0x40;
} // namespace BoxSide

struct FaceOrder {
    struct Axis {
        uint32_t first = 0;          // first index of the axis' triangles
        std::vector<float> positive; // plane coordinates, falling
        std::vector<float> negative; // plane coordinates, falling
        // The first `positiveEdge` positive triangles lie on the box's high
        // side, the last `negativeEdge` negative ones on its low side.
        uint32_t positiveEdge = 0, negativeEdge = 0;
    };
    Axis axes[3];
    uint32_t otherFirst = 0, otherCount = 0; // indices
    bool usable = false;                     // some triangle lies on an axis
    Bounds box;                              // of the vertices
    uint8_t edgeSides = 0;                   // BoxSide bits: sides some faces lie on
    uint8_t closedSides = 0;                 // BoxSide bits: sides faces cover wholly, and the box is thick across them

    // The mesh's indices in this order (into its own vertices), and the order.
    static FaceOrder Sort(const Mesh& mesh, std::vector<uint32_t>& indices);
    // Index runs a camera at this local position can see, leaving out the
    // faces on the `hidden` sides (BoxSide bits; with OnlyOwnSides, also every
    // axis-aligned face off the box's sides): up to four (first, count) pairs.
    int Ranges(Vector3 camera, uint32_t* first, uint32_t* count, uint8_t hidden = 0) const;
};

} // namespace Host::Desktop
