// Setters of the small collider types; each refreshes the world's shape.
#include "host/physics/BoxCollider.h"
#include "host/physics/CapsuleCollider.h"
#include "host/physics/SphereCollider.h"

namespace Host {

// As in the other setters here, the member is written before ShapeChanged, which reads the shape
// back through Shape().
void BoxCollider::SetCenter(const Vector3& center) {
    _center = center;
    ShapeChanged();
}
void BoxCollider::SetSize(const Vector3& size) {
    _size = size;
    ShapeChanged();
}

void SphereCollider::SetCenter(const Vector3& center) {
    _center = center;
    ShapeChanged();
}
void SphereCollider::SetRadius(float radius) {
    _radius = radius;
    ShapeChanged();
}

void CapsuleCollider::SetCenter(const Vector3& center) {
    _center = center;
    ShapeChanged();
}
// The height stays as it is, so a larger radius shortens the straight part: at height 2, radius
// 0.75 leaves 0.5.
void CapsuleCollider::SetRadius(float radius) {
    _radius = radius;
    ShapeChanged();
}
void CapsuleCollider::SetHeight(float height) {
    _height = height;
    ShapeChanged();
}
void CapsuleCollider::SetDirection(int axis) {
    // Holds the axis to 0, 1 or 2: -1 becomes 0 and 5 becomes 2.
    _direction = std::clamp(axis, 0, 2);
    ShapeChanged();
}

} // namespace Host
