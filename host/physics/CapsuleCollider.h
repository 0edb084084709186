// A capsule collider. Fields: "center", "radius", "height" (full height,
// caps included), "direction" (axis: 0 x, 1 y, 2 z).
#pragma once

#include "host/physics/Collider.h"

namespace Host {

class CapsuleCollider : public Collider {
public:
    // Visits the base's fields first, then the capsule's own. A visitor that writes reaches the
    // members directly, without the clamp in SetDirection or a call to ShapeChanged.
    template <class V>
    void Fields(V& v) {
        Collider::Fields(v);
        v("center", _center);
        v("radius", _radius);
        v("height", _height);
        v("direction", _direction);
    }

    const Vector3& Center() const { return _center; }
    void SetCenter(const Vector3& center);
    float Radius() const { return _radius; }
    void SetRadius(float radius);
    float Height() const { return _height; }
    void SetHeight(float height);
    int Direction() const { return _direction; }
    void SetDirection(int axis);

protected:
    ShapeDesc Shape() const override { return ShapeDesc::Capsule(_center, _radius, _height, _direction); }

private:
    Vector3 _center{0.0f};
    float _radius = 0.5f;
    // Together with radius 0.5 this leaves a straight part of 2.0 - 2 * 0.5 = 1.0 between the
    // caps.
    float _height = 2.0f;
    int _direction = 1;
};

} // namespace Host
