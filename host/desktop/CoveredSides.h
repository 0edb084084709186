// The boundary sides of a frame's opaque boxes that lie flat against a
// neighbour's closed side: the faces there point into the neighbour's solid
// and cannot be seen (a building's chunks side by side and floor on floor
// each mesh the side they share). Boxes are axis-aligned in the world.
//
// And the boxes a camera cannot see into: boxes whose open sides meet
// exactly (hollow storeys stacked) make one box, which is sealed when every
// side of it the camera faces is closed or covered; then of its boxes' faces
// only those on their own closed sides can be seen.
#pragma once

#include "host/desktop/FaceOrder.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Host::Desktop {

class CoveredSides {
public:
    // Local BoxSide -> world BoxSide.
    using SideMap = std::array<int, 6>;
    struct Box {
        Bounds world;
        uint8_t edgeSides = 0;   // world BoxSide bits: sides with faces on them
        uint8_t closedSides = 0; // world BoxSide bits: sides faces cover wholly
        bool operator==(const Box& o) const {
            return world.center == o.world.center && world.extents == o.world.extents && edgeSides == o.edgeSides &&
                   closedSides == o.closedSides;
        }
    };

    // The world side each local side faces under `localToWorld`: false when
    // it turns the box off the axes or mirrors it.
    static bool MapSides(const Matrix4x4& localToWorld, SideMap& worldOf);
    // `local` BoxSide bits as world ones, and back.
    static uint8_t ToWorld(const SideMap& worldOf, uint8_t local);
    static uint8_t ToLocal(const SideMap& worldOf, uint8_t world);

    // covered[i]: the world BoxSide bits of the sides of boxes[i] that
    // another box's closed side covers; sealed[i]: boxes[i] lies in a sealed
    // box for a camera at `eye`. What does not hang on the eye is kept for
    // the next call with the very same boxes.
    void Find(const std::vector<Box>& boxes, Vector3 eye, std::vector<uint8_t>& covered, std::vector<uint8_t>& sealed);

private:
    // A box's side and its plane, sorted by side, then plane.
    struct SideAt {
        int side;
        float plane;
        uint32_t box;
        bool operator<(const SideAt& o) const { return side != o.side ? side < o.side : plane < o.plane; }
    };
    void FindCovered(const std::vector<Box>& boxes, std::vector<uint8_t>& covered);
    // Joins boxes through open sides that meet exactly, into groups and their union.
    void Join(const std::vector<Box>& boxes);
    // The groups sealed for a camera at `eye`.
    void Seal(const std::vector<Box>& boxes, Vector3 eye, const std::vector<uint8_t>& covered,
              std::vector<uint8_t>& sealed);
    uint32_t Root(uint32_t box);

    std::vector<Box> _known;       // the boxes of the last call
    std::vector<uint8_t> _covered; // found for them

    std::vector<SideAt> _closed, _open; // the boxes' closed sides, and the others
    std::vector<uint32_t> _parent;      // groups of joined boxes
    std::vector<int> _joinAxis;         // by root: -1 none yet, -2 joined on two axes
    std::vector<Bounds> _union;         // by root
    std::vector<uint8_t> _groupSealed;
};

} // namespace Host::Desktop
