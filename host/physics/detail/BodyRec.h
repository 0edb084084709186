// Private to host/physics: what the world keeps per body. Bullet's body
// origin sits at the centre of mass; poses given out are the object's.
//
// A dormant body (kinematic, detecting nothing, without colliders, its
// joints only to kinematic bodies: an animated ragdoll bone) can touch
// nothing and push nothing, so it stays out of Bullet's world: no
// broadphase update when it moves, no place in the step. Its velocity is
// still derived from its moves as Bullet does for the kinematic bodies it
// holds, so it leaves dormancy moving as it was animated: lazily, before its
// next move or whenever its velocity is needed, for the steps since it was
// last brought up to date (`savedStep`).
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
    std::vector<JointId> joints;       // its joints, either side
    float mass = 1.0f;
    bool kinematic = false;
    bool gravity = true;
    bool detect = true;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    Vector3 stepVelocity{0.0f};
    Vector3 centerOfMass{0.0f}; // in the object's frame
    bool inWorld = false;       // in Bullet's world
    bool dormant = false;       // out of it (see above)
    uint64_t savedStep = 0;     // dormant: the step its kinematic state is up to

    btTransform ComOffset() const { return btTransform(btQuaternion::getIdentity(), ToBt(centerOfMass)); }
    Pose ObjectPose() const { return FromBt(rb->getWorldTransform() * ComOffset().inverse()); }
    btTransform BulletFrom(const Pose& objectPose) const { return ToBt(objectPose) * ComOffset(); }
};

} // namespace Host
