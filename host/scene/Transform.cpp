/*
 * Stores local pose values and derives world values from the parent chain on demand. Rotation,
 * lossy scale and matrix are each cached behind their own stale flag, and a read first brings the
 * parent's same value up to date. Setters for world values convert into the parent's space, store
 * the local value and call Moved(), which marks the caches here and below stale.
 */
#include "host/scene/Transform.h"

#include "host/scene/SceneObject.h"

namespace Host {

Transform* Transform::Parent() const {
    SceneObject* parent = _owner->Parent();
    return parent ? &parent->GetTransform() : nullptr;
}

void Transform::Moved() {
    // Stopping here relies on a child clearing a flag only after its parent has cleared the same
    // one. If only the rotation was read, the flags are 5, not 7, and the walk goes on.
    if (_stale == kAllStale) return;
    _stale = kAllStale;
    for (SceneObject* child : _owner->Children()) child->GetTransform().Moved();
}

void Transform::SetLocalRotation(const Quaternion& rotation) {
    _localRotation = SanitizeRotation(rotation);
    Moved();
}

Vector3 Transform::LocalEulerAngles() const { return ToEuler(_localRotation); }
void Transform::SetLocalEulerAngles(const Vector3& degrees) {
    _localRotation = Euler(degrees);
    Moved();
}

Vector3 Transform::Position() const {
    const Transform* parent = Parent();
    // Needs only the parent's matrix, so reading a position leaves this object's own matrix stale.
    return parent ? parent->TransformPoint(_localPosition) : _localPosition;
}

Quaternion Transform::Rotation() const {
    if (_stale & kRotationStale) {
        const Transform* parent = Parent();
        // Normalising at each level keeps rounding errors from building up down a long chain.
        _worldRotation = parent ? SanitizeRotation(parent->Rotation() * _localRotation) : _localRotation;
        _stale &= ~kRotationStale;
    }
    return _worldRotation;
}

Vector3 Transform::LossyScale() const {
    if (_stale & kScaleStale) {
        const Transform* parent = Parent();
        // Multiplied per axis: a parent scale of (2, 2, 2) and a local (1, 3, 1) give (2, 6, 2).
        _worldScale = parent ? parent->LossyScale() * _localScale : _localScale;
        _stale &= ~kScaleStale;
    }
    return _worldScale;
}

void Transform::SetPosition(const Vector3& position) {
    const Transform* parent = Parent();
    _localPosition = parent ? parent->InverseTransformPoint(position) : position;
    Moved();
}

void Transform::SetRotation(const Quaternion& rotation) {
    const Transform* parent = Parent();
    const Quaternion world = SanitizeRotation(rotation);
    // World rotation is parent times local, so the parent's inverse goes on the left. With the
    // parent turned 90 degrees about y and 120 wanted, the local turn is 30.
    _localRotation = parent ? SanitizeRotation(glm::inverse(parent->Rotation()) * world) : world;
    Moved();
}

void Transform::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
    // Neither call reads what the other writes. The second Moved() returns at once, since the
    // first left everything stale.
    SetPosition(position);
    SetRotation(rotation);
}

Vector3 Transform::EulerAngles() const { return ToEuler(Rotation()); }
void Transform::SetEulerAngles(const Vector3& degrees) { SetRotation(Euler(degrees)); }

Vector3 Transform::Forward() const { return Rotation() * VectorForward(); }
Vector3 Transform::Right() const { return Rotation() * VectorRight(); }
Vector3 Transform::Up() const { return Rotation() * VectorUp(); }

Matrix4x4 Transform::LocalMatrix() const { return TRS(_localPosition, _localRotation, _localScale); }

Matrix4x4 Transform::LocalToWorldMatrix() const {
    if (_stale & kMatrixStale) {
        const Transform* parent = Parent();
        _worldMatrix = parent ? parent->LocalToWorldMatrix() * LocalMatrix() : LocalMatrix();
        _stale &= ~kMatrixStale;
    }
    return _worldMatrix;
}

// Inverted anew on each call, not cached. An inverse exists only while no scale in the chain is 0
// on an axis.
Matrix4x4 Transform::WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }

Vector3 Transform::TransformPoint(const Vector3& point) const { return MultiplyPoint(LocalToWorldMatrix(), point); }
Vector3 Transform::TransformDirection(const Vector3& direction) const { return Rotation() * direction; }
Vector3 Transform::TransformVector(const Vector3& vector) const { return MultiplyVector(LocalToWorldMatrix(), vector); }
Vector3 Transform::InverseTransformPoint(const Vector3& point) const {
    return MultiplyPoint(WorldToLocalMatrix(), point);
}
Vector3 Transform::InverseTransformDirection(const Vector3& direction) const {
    return glm::inverse(Rotation()) * direction;
}
Vector3 Transform::InverseTransformVector(const Vector3& vector) const {
    return MultiplyVector(WorldToLocalMatrix(), vector);
}

void Transform::Translate(const Vector3& translation, Space relativeTo) {
    // Self space turns the offset but does not scale it: (0, 0, 1) moves one world unit even at
    // scale 2.
    if (relativeTo == Space::Self)
        SetPosition(Position() + TransformDirection(translation));
    else
        SetPosition(Position() + translation);
}

void Transform::Rotate(const Vector3& eulerDegrees, Space relativeTo) {
    if (relativeTo == Space::Self) {
        // Multiplying on the right turns about the object's own axes and needs no parent; the
        // world case multiplies on the left of the world rotation.
        _localRotation = SanitizeRotation(_localRotation * Euler(eulerDegrees));
        Moved();
    } else
        SetRotation(Euler(eulerDegrees) * Rotation());
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& worldUp) {
    const Vector3 direction = worldPoint - Position();
    // The limit is on squared length, so points nearer than about 0.000001 units give no usable
    // direction and leave the rotation alone.
    if (SqrMagnitude(direction) < 1e-12f) return;
    SetRotation(LookRotation(direction, worldUp));
}

} // namespace Host
