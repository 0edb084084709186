// Value helpers: ground-plane projections, small arithmetic, bounds and colour.
#pragma once

#include "host/math/Math.h"
#include "host/render/Mesh.h"

namespace Host {
class Transform;
}

namespace Kestrine {

struct Extensions {
    static Host::Vector2 XZ(const Host::Vector3& v) { return {v.x, v.z}; }
    static Host::Vector3 XZeroZ(const Host::Vector2& w) { return {w.x, 0.0f, w.y}; }
    static Host::Vector2 ZY(const Host::Vector3& v) { return {v.z, v.y}; }
    static float SimpleAbs(float f) { return f > 0 ? f : -f; }
    static float SQR(float f) { return f * f; }
    static int SQR(int i) { return i * i; }
    static Host::Vector3 MultiplyVector3(const Host::Vector3& v, const Host::Vector3& m) { return v * m; }
    static float GetVolume(const Host::Bounds& bounds) {
        const Host::Vector3 size = bounds.extents * 2.0f;
        return size.x * size.y * size.z;
    }
    // The world box in the transform's local space (centre and extents).
    static Host::Bounds InverseTransformBounds(const Host::Transform& transform, const Host::Bounds& worldBounds);
    static Host::Color SetAlpha(Host::Color colour, float alpha) {
        colour.a = alpha;
        return colour;
    }
    static Host::Color MultiplyAlpha(Host::Color colour, float m) {
        colour.a *= m;
        return colour;
    }
    static Host::Color MultiplyRGB(const Host::Color& colour, float m) {
        return {colour.r * m, colour.g * m, colour.b * m, colour.a};
    }
};

} // namespace Kestrine
