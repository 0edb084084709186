// PhysicsWorld: character joints, on Bullet's six-degree spring constraint
// with its linear axes locked and its angular ones limited.
#include "host/log/Log.h"
#include "host/physics/detail/PhysicsWorldImpl.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <cmath>
#include <string>

namespace Host {

namespace {

// The joint's frame in the body's object frame: x twists, y and z swing.
Pose JointFrame(const CharacterJointDesc& d) {
    Vector3 x = glm::length(d.axis) > 1e-6f ? glm::normalize(d.axis) : Vector3(1, 0, 0);
    Vector3 y = d.swingAxis - x * glm::dot(d.swingAxis, x);
    if (glm::length(y) <= 1e-6f) y = std::abs(x.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(0, 0, 1);
    y = glm::normalize(y - x * glm::dot(y, x));
    Vector3 z = glm::cross(x, y);
    return {d.anchor, glm::quat_cast(glm::mat3(x, y, z))};
}

float Radians(float degrees) { return std::isfinite(degrees) ? glm::radians(degrees) : 0.0f; }

} // namespace

JointId PhysicsWorld::CreateCharacterJoint(BodyId body, BodyId connected, const CharacterJointDesc& desc) {
    BodyRec* a = _impl->Body(body, "CreateCharacterJoint");
    BodyRec* b = _impl->Body(connected, "CreateCharacterJoint");
    if (!a || !b) return kNoId;
    if (a == b) {
        Log::Warning("Physics: a joint needs two bodies; body " + std::to_string(body) + " was given twice");
        return kNoId;
    }
    const Pose frame = JointFrame(desc);
    const btTransform inA = a->ComOffset().inverse() * ToBt(frame);
    Pose connectedFrame = desc.connectedFrameSet
                              ? desc.connectedFrame
                              : FromBt(ToBt(b->ObjectPose()).inverse() * ToBt(a->ObjectPose()) * ToBt(frame));
    const btTransform inB = b->ComOffset().inverse() * ToBt(connectedFrame);
    auto constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*a->rb, *b->rb, inA, inB, RO_XYZ);
    constraint->setLinearLowerLimit(btVector3(0, 0, 0));
    constraint->setLinearUpperLimit(btVector3(0, 0, 0));
    const float low = Radians(std::min(desc.lowTwistLimit, desc.highTwistLimit));
    const float high = Radians(std::max(desc.lowTwistLimit, desc.highTwistLimit));
    // The middle axis of the XYZ order must stay inside ±90 degrees.
    const float swing1 = std::min(Radians(std::abs(desc.swing1Limit)), glm::radians(89.0f));
    const float swing2 = Radians(std::abs(desc.swing2Limit));
    constraint->setAngularLowerLimit(btVector3(low, -swing1, -swing2));
    constraint->setAngularUpperLimit(btVector3(high, swing1, swing2));

    auto rec = std::make_unique<JointRec>();
    rec->id = _impl->nextJoint++;
    rec->body = body;
    rec->connected = connected;
    rec->connectedFrame = connectedFrame;
    rec->constraint = std::move(constraint);
    _impl->world.addConstraint(rec->constraint.get(), true); // the two bodies never collide
    a->rb->activate(true);
    b->rb->activate(true);
    const JointId id = rec->id;
    _impl->jointIndex[id] = rec.get();
    _impl->joints[id] = std::move(rec);
    return id;
}

void PhysicsWorld::Impl::RemoveJoint(JointRec& j) {
    world.removeConstraint(j.constraint.get());
    if (BodyRec* a = B(j.body)) a->rb->activate(true);
    if (BodyRec* b = B(j.connected)) b->rb->activate(true);
}

void PhysicsWorld::Impl::DestroyJointsOf(BodyId body) {
    for (auto it = joints.begin(); it != joints.end();) {
        if (it->second->body == body || it->second->connected == body) {
            RemoveJoint(*it->second);
            jointIndex.erase(it->first);
            it = joints.erase(it);
        } else {
            ++it;
        }
    }
}

void PhysicsWorld::DestroyJoint(JointId id) {
    auto it = _impl->joints.find(id);
    if (it == _impl->joints.end()) return; // ended with one of its bodies
    _impl->RemoveJoint(*it->second);
    _impl->jointIndex.erase(id);
    _impl->joints.erase(it);
}

bool PhysicsWorld::JointExists(JointId id) const { return _impl->jointIndex.count(id) != 0; }

Pose PhysicsWorld::GetConnectedFrame(JointId id) const {
    auto it = _impl->joints.find(id);
    return it == _impl->joints.end() ? Pose{} : it->second->connectedFrame;
}

int PhysicsWorld::JointCount() const { return static_cast<int>(_impl->joints.size()); }

} // namespace Host
