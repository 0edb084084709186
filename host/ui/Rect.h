// An axis-aligned rectangle: lower-left corner (x, y) and size, y up.
#pragma once

#include "host/math/Math.h"

namespace Host {

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    // The corners are not sorted: a min above max gives a negative size, and Contains is then
    // false for every point.
    static Rect MinMax(Vector2 min, Vector2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }

    Vector2 Min() const { return {x, y}; }
    Vector2 Max() const { return {x + width, y + height}; }
    Vector2 Size() const { return {width, height}; }
    Vector2 Center() const { return {x + 0.5f * width, y + 0.5f * height}; }
    // Left and bottom edges are inside, right and top are not, so a rect of zero width or height
    // contains nothing.
    bool Contains(Vector2 point) const {
        return point.x >= x && point.x < x + width && point.y >= y && point.y < y + height;
    }
    bool operator==(const Rect&) const = default;
};

} // namespace Host
