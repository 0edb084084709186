// A triangle mesh as the game builds it (voxel meshes, primitives): what the
// renderer draws and what the physics host bakes into mesh colliders. Header
// only, below both, so neither links the other for it.
#pragma once

#include "host/math/Math.h"

#include <cstdint>
#include <vector>

namespace Host {

struct Bounds {
    Vector3 center{0.0f};
    Vector3 extents{0.0f}; // half sizes
    Vector3 Min() const { return center - extents; }
    Vector3 Max() const { return center + extents; }
};

struct Mesh {
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;  // one per vertex, or empty
    std::vector<Color> colors;     // one per vertex, or empty
    std::vector<uint32_t> indices; // triangles, clockwise seen from the front (left-handed)
    Bounds bounds;
    // Bumped on every change so the renderer knows to upload the mesh again:
    // Clear and RecalculateBounds bump it; call MarkChanged after other edits.
    uint64_t revision = 0;

    void MarkChanged() { ++revision; }
    void Clear() {
        vertices.clear();
        normals.clear();
        colors.clear();
        indices.clear();
        bounds = {};
        ++revision;
    }
    // Bounds of the vertices; zero bounds for an empty mesh.
    void RecalculateBounds() {
        ++revision;
        if (vertices.empty()) {
            bounds = {};
            return;
        }
        Vector3 lo = vertices[0], hi = vertices[0];
        for (const Vector3& v : vertices) {
            lo = glm::min(lo, v);
            hi = glm::max(hi, v);
        }
        bounds.center = (lo + hi) * 0.5f;
        bounds.extents = (hi - lo) * 0.5f;
    }
};

} // namespace Host
