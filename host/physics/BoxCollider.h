// A box collider. Fields: "center", "size" (full size, in the object's space).
#pragma once

#include "host/physics/Collider.h"

namespace Host {

class BoxCollider : public Collider {
public:
    template <class V>
    void Fields(V& v) {
        Collider::Fields(v);
        v("center", _center);
        v("size", _size);
    }

    const Vector3& Center() const { return _center; }
    void SetCenter(const Vector3& center);
    const Vector3& Size() const { return _size; }
    void SetSize(const Vector3& size);

protected:
    ShapeDesc Shape() const override { return ShapeDesc::Box(_center, _size); }

private:
    Vector3 _center{0.0f};
    Vector3 _size{1.0f};
};

} // namespace Host
