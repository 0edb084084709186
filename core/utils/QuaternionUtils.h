// Quaternion blending for tweens; components (x, y, z, w).
#pragma once

#include "host/math/Math.h"

#include <cmath>

namespace Kestrine {

struct QuaternionUtils {
    static constexpr float Epsilon = 1e-10f;
    static Host::Quaternion Zero() { return Host::MakeQuaternion(0, 0, 0, 0); }

    static Host::Quaternion Scale(const Host::Quaternion& q, float s) {
        return Host::MakeQuaternion(q.x * s, q.y * s, q.z * s, q.w * s);
    }
    // Identity when the quaternion is too short to normalise.
    static Host::Quaternion NormalizeSafe(const Host::Quaternion& q) {
        const float squared = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
        if (squared <= Epsilon) return Host::IdentityQuaternion();
        return Scale(q, 1.0f / std::sqrt(squared));
    }
    // Sum in the hemisphere of a: b is negated first when the two point apart.
    static Host::Quaternion Add(const Host::Quaternion& a, Host::Quaternion b) {
        if (a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0) b = Scale(b, -1.0f);
        return Host::MakeQuaternion(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
    }
    static Host::Quaternion Blend(const Host::Quaternion& q1, const Host::Quaternion& q2, float weight) {
        return Add(q1, Scale(q2, weight));
    }
};

} // namespace Kestrine
