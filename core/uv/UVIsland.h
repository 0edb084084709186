// An island of a mesh's texture layout: triangles joined through shared
// texture-coordinate corners, with their bounds and total area.
#pragma once

#include "host/math/Math.h"

#include <vector>

namespace Kestrine {

// A rectangle in texture space.
struct UVRect {
    float x = 0, y = 0, width = 0, height = 0;
};

struct UVIsland {
    std::vector<int> TriangleIndices; // triangle t uses index entries 3t, 3t+1, 3t+2
    UVRect UVBounds;
    Host::Vector2 NewPosition{0.0f}; // where the tool's user wants it moved
    float Area = 0;
};

struct FreeSpaceRect {
    float x = 0, y = 0, width = 0, height = 0;
    FreeSpaceRect() = default;
    FreeSpaceRect(float x_, float y_, float width_, float height_) : x(x_), y(y_), width(width_), height(height_) {}
};

} // namespace Kestrine
