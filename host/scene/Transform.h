// The pose of a scene object: local position, rotation and scale relative
// to the parent (or the world for a root). World values are computed from
// the parent chain. Conventions as in host/math/Math.h.
//
// Lossy scale is the product of the local scales up the chain; it ignores
// the skew a rotated parent with non-uniform scale would give.
//
// The world values are kept once computed, until this object or one above
// it moves or is moved in the hierarchy: a chain of bones is read many
// times a frame (bodies, colliders, renderers), and each read walked it.
#pragma once

#include "host/math/Math.h"

#include <cstdint>

namespace Host {

class SceneObject;

enum class Space { Self, World };

class Transform {
public:
    explicit Transform(SceneObject& owner) : _owner(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& Owner() const { return *_owner; }
    // The parent's transform, or nullptr for a root.
    Transform* Parent() const;

    const Vector3& LocalPosition() const { return _localPosition; }
    const Quaternion& LocalRotation() const { return _localRotation; }
    const Vector3& LocalScale() const { return _localScale; }
    void SetLocalPosition(const Vector3& position) {
        _localPosition = position;
        Moved();
    }
    // A zero quaternion counts as identity; others are normalised.
    void SetLocalRotation(const Quaternion& rotation);
    void SetLocalScale(const Vector3& scale) {
        _localScale = scale;
        Moved();
    }
    Vector3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const Vector3& degrees);

    Vector3 Position() const;
    Quaternion Rotation() const;
    Vector3 LossyScale() const;
    void SetPosition(const Vector3& position);
    void SetRotation(const Quaternion& rotation);
    void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);
    Vector3 EulerAngles() const; // each in [0, 360)
    void SetEulerAngles(const Vector3& degrees);

    Vector3 Forward() const; // world +z of this object
    Vector3 Right() const;   // world +x
    Vector3 Up() const;      // world +y

    Matrix4x4 LocalMatrix() const;
    Matrix4x4 LocalToWorldMatrix() const;
    Matrix4x4 WorldToLocalMatrix() const;

    // Points get position, rotation and scale; directions only rotation;
    // vectors rotation and scale.
    Vector3 TransformPoint(const Vector3& point) const;
    Vector3 TransformDirection(const Vector3& direction) const;
    Vector3 TransformVector(const Vector3& vector) const;
    Vector3 InverseTransformPoint(const Vector3& point) const;
    Vector3 InverseTransformDirection(const Vector3& direction) const;
    Vector3 InverseTransformVector(const Vector3& vector) const;

    void Translate(const Vector3& translation, Space relativeTo = Space::Self);
    // Euler degrees, applied z, x, y, in self or world space.
    void Rotate(const Vector3& eulerDegrees, Space relativeTo = Space::Self);
    // Turns +z towards the point (a no-op when the point is the position).
    void LookAt(const Vector3& worldPoint, const Vector3& worldUp = Vector3(0.0f, 1.0f, 0.0f));

private:
    friend class SceneObject;
    friend class Scene;
    // The world values of this object and of everything below it are to be
    // computed again. Stale values above stale values: a stale object's
    // children are stale too, so the walk stops at one.
    void Moved();

    static constexpr uint8_t kMatrixStale = 1, kRotationStale = 2, kScaleStale = 4, kAllStale = 7;

    SceneObject* _owner;
    Vector3 _localPosition{0.0f};
    Quaternion _localRotation = IdentityQuaternion();
    Vector3 _localScale{1.0f};
    mutable Matrix4x4 _worldMatrix{1.0f};
    mutable Quaternion _worldRotation = IdentityQuaternion();
    mutable Vector3 _worldScale{1.0f};
    mutable uint8_t _stale = kAllStale;
};

} // namespace Host
