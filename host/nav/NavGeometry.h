// The walkable input of a navigation bake: triangles with an area each.
//
// Content form (a JSON file beside the scene, "Nav/<Scene>.walkable.json"):
//   { "quads": [ { "center": [x, y, z], "size": [sx, sz], "yaw": 0, "area": "Road" | 3 } ],
//     "triangles": [ { "a": [..], "b": [..], "c": [..], "area": 0 } ] }
// Quads are horizontal rectangles (streets, sidewalks); yaw turns them
// about +y in degrees. Triangles are wound so that their face points up.
#pragma once

#include "host/math/Math.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Host {

struct NavGeometry {
    std::vector<Vector3> vertices;
    std::vector<int32_t> indices; // three per triangle
    std::vector<uint8_t> areas;   // one per triangle

    int TriangleCount() const { return static_cast<int>(areas.size()); }
    // Any winding: the triangle is flipped when its face points down.
    void AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c, uint8_t area);
    void AddQuad(const Vector3& center, const Vector2& size, float yawDegrees, uint8_t area);
    void Append(const NavGeometry& other);

    // FNV-1a over vertices, indices and areas: stored with a baked mesh so
    // a changed input is noticed.
    uint64_t Hash() const;

    // False with `error` set on malformed text; nothing is half-read.
    static bool FromJson(std::string_view text, NavGeometry& out, std::string& error);
};

} // namespace Host
