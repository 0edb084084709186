// A sphere collider. Fields: "center", "radius" (scaled by the largest axis).
#pragma once

#include "host/physics/Collider.h"

namespace Host {

class SphereCollider : public Collider {
public:
    template <class V>
    void Fields(V& v) {
        Collider::Fields(v);
        v("center", _center);
        v("radius", _radius);
    }

    const Vector3& Center() const { return _center; }
    void SetCenter(const Vector3& center);
    float Radius() const { return _radius; }
    void SetRadius(float radius);

protected:
    ShapeDesc Shape() const override { return ShapeDesc::Sphere(_center, _radius); }

private:
    Vector3 _center{0.0f};
    float _radius = 0.5f;
};

} // namespace Host
