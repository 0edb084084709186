// The six planes of a camera's view volume, for visibility tests of bounds
// and spheres (conservative: a box near a corner may count as visible).
#pragma once

#include "host/math/Math.h"
#include "host/mesh/Mesh.h"

#include <array>

namespace Host {

class Frustum {
public:
    Frustum() = default;
    // From projection * view, with clip depth -w..w (OpenGL style).
    static Frustum FromViewProjection(const Matrix4x4& viewProjection);

    bool IntersectsSphere(Vector3 center, float radius) const;
    bool IntersectsBounds(const Bounds& bounds) const;

private:
    std::array<Vector4, 6> _planes{}; // normal.xyz pointing inside, w = distance
};

// The axis-aligned bounds of local bounds moved by a transform.
Bounds TransformBounds(const Matrix4x4& localToWorld, const Bounds& local);

} // namespace Host
