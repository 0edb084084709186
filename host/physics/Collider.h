// Base of the collider behaviours (BoxCollider, SphereCollider,
// CapsuleCollider, MeshCollider). Designer fields: "isTrigger", "material"
// ({"friction", "bounciness"}), and per shape its own.
//
// The collider exists in the physics world while enabled and its object
// active. Switched off (disabled, or its object deactivated) the world keeps
// it, shape and all, out of every pair and query, so switching it on again
// builds nothing; it leaves the world for good when destroyed. It attaches to the nearest Rigidbody on its object or a
// parent; without one it is static and follows its object's pose each step. Its layer is its object's.
#pragma once

#include "host/physics/PhysicsWorld.h"
#include "host/scene/Behaviour.h"

namespace Host {

class PhysicsScene;
class Rigidbody;

class Collider : public Behaviour {
public:
    // The world id (this behaviour's InstanceId()) while in the world, else kNoId.
    ColliderId Id() const { return _inWorld ? InstanceId() : kNoId; }
    bool InWorld() const { return _inWorld; }

    bool IsTrigger() const { return _isTrigger; }
    void SetTrigger(bool trigger);
    const PhysicsMaterial& Material() const { return _material; }
    void SetMaterial(const PhysicsMaterial& material);
    // Passes this collider's contacts to the contact hooks; kept across shape changes.
    bool HasModifiableContacts() const { return _modifiable; }
    void SetHasModifiableContacts(bool on);

    Rigidbody* AttachedRigidbody() const;
    // World bounds; zero bounds while out of the world.
    Bounds GetBounds() const;
    Vector3 ClosestPoint(const Vector3& point) const;
    Vector3 ClosestPointOnBounds(const Vector3& point) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    Collider() = default;
    Collider(const Collider& other);

    template <class V>
    void Fields(V& v) {
        v("isTrigger", _isTrigger);
        v("material", _material);
    }

    virtual ShapeDesc Shape() const = 0;
    // Subclasses call this after changing their shape values.
    void ShapeChanged();
    PhysicsWorld* World() const;

private:
    friend class PhysicsScene;
    friend class Rigidbody;
    // Finds its body again and (re)attaches or detaches.
    void RefreshAttachment();
    // Back from being switched off: the world's record takes up what changed meanwhile.
    void Resume();
    void Leave();
    Pose LocalPoseTo(const Rigidbody& body) const;

    PhysicsScene* _physics = nullptr;
    bool _inWorld = false;
    bool _parked = false;     // switched off: the world keeps the record, disabled
    bool _shapeStale = false; // the shape changed while parked
    bool _isTrigger = false;
    bool _modifiable = false;
    PhysicsMaterial _material;
    // Last values given to the world, to notice object changes.
    Pose _syncedPose;
    Vector3 _syncedScale{1.0f};
    int _syncedLayer = 0;
};

} // namespace Host
