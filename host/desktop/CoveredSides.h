// The boundary sides of a frame's opaque boxes that lie flat against a
// neighbour's closed side: the faces there point into the neighbour's solid
// and cannot be seen (a building's chunks side by side and floor on floor
// each mesh the side they share). Boxes are axis-aligned in the world.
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
    };

    // The world side each local side faces under `localToWorld`: false when
    // it turns the box off the axes or mirrors it.
    static bool MapSides(const Matrix4x4& localToWorld, SideMap& worldOf);
    // `local` BoxSide bits as world ones, and back.
    static uint8_t ToWorld(const SideMap& worldOf, uint8_t local);
    static uint8_t ToLocal(const SideMap& worldOf, uint8_t world);

    // covered[i]: the world BoxSide bits of boxes[i] with faces on them that
    // another box's closed side covers.
    void Find(const std::vector<Box>& boxes, std::vector<uint8_t>& covered);

private:
    struct Closed {
        int side;
        float plane;
        uint32_t box;
        bool operator<(const Closed& o) const { return side != o.side ? side < o.side : plane < o.plane; }
    };
    std::vector<Closed> _closed;
};

} // namespace Host::Desktop
