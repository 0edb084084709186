// Private to host/physics: what the world keeps per body. Bullet's body
// origin sits at the centre of mass; poses given out are the object's.
#pragma once

#include "host/physics/PhysicsTypes.h"
#include "host/physics/detail/BulletMath.h"

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace Host {

struct BodyRec {
    BodyId id = kNoId;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rb;
    std::vector<ColliderId> colliders; // attached, in attach order
    std::vector<ColliderId> parts;     // compound children
    float mass = 1.0f;
    bool kinematic = false;
    bool gravity = true;
    bool detect = true;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    Vector3 stepVelocity{0.0f};
    Vector3 centerOfMass{0.0f}; // in the object's frame
    bool inWorld = false;

    btTransform ComOffset() const { return btTransform(btQuaternion::getIdentity(), ToBt(centerOfMass)); }
    Pose ObjectPose() const { return FromBt(rb->getWorldTransform() * ComOffset().inverse()); }
    btTransform BulletFrom(const Pose& objectPose) const { return ToBt(objectPose) * ComOffset(); }
};

} // namespace Host
