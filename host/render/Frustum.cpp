/*
 * Cuts a combined camera matrix into six inward-facing planes and tests spheres and boxes against
 * them, stopping at the first plane that has the whole shape behind it. TransformBounds brings
 * local boxes into the world space those tests expect.
 */
#include "host/render/Frustum.h"

#include <cmath>

namespace Host {

Frustum Frustum::FromViewProjection(const Matrix4x4& m) {
    // Rows of the matrix (GLM is column-major): plane = row3 +/- row_i.
    auto row = [&](int i) { return Vector4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    Frustum f;
    const Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    f._planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (Vector4& p : f._planes) {
        const float length = glm::length(Vector3(p));
        // With unit normals, p.w is a true distance that can be compared with a radius.
        if (length > 0.0f) p /= length;
    }
    return f;
}

bool Frustum::IntersectsSphere(Vector3 center, float radius) const {
    for (const Vector4& p : _planes)
        if (glm::dot(Vector3(p), center) + p.w < -radius) return false;
    return true;
}

bool Frustum::IntersectsBounds(const Bounds& bounds) const {
    for (const Vector4& p : _planes) {
        const Vector3 n(p);
        // The box's half-size along the normal: n (0.6, 0.8, 0) and extents (1, 2, 3) give 2.2.
        const float reach = glm::dot(glm::abs(n), bounds.extents);
        if (glm::dot(n, bounds.center) + p.w < -reach) return false;
    }
    return true;
}

Bounds TransformBounds(const Matrix4x4& m, const Bounds& local) {
    Bounds out;
    out.center = Vector3(m * Vector4(local.center, 1.0f));
    const glm::mat3 a(m);
    for (int i = 0; i < 3; ++i)
        out.extents[i] = std::abs(a[0][i]) * local.extents.x + std::abs(a[1][i]) * local.extents.y +
                         std::abs(a[2][i]) * local.extents.z;
    return out;
}

} // namespace Host
