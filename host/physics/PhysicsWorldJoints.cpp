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
    // A zero or tiny axis can't be normalised, so the twist axis falls back to the object's x.
    Vector3 x = glm::length(d.axis) > 1e-6f ? glm::normalize(d.axis) : Vector3(1, 0, 0);
    Vector3 y = d.swingAxis - x * glm::dot(d.swingAxis, x);
    // A swing axis parallel to the twist axis leaves nothing after the projection, so another is
    // picked that can't be parallel to x. With both axes along (0,1,0), x.y is 1, so y becomes
    // (0,0,1) and z = cross(x, y) = (1,0,0).
    if (glm::length(y) <= 1e-6f) y = std::abs(x.y) < 0.9f ? Vector3(0, 1, 0) : Vector3(0, 0, 1);
    // The fallback above need not be perpendicular to x, so it is projected again; the matrix
    // below must be orthonormal to convert to a quaternion.
    y = glm::normalize(y - x * glm::dot(y, x));
    Vector3 z = glm::cross(x, y);
    return {d.anchor, glm::quat_cast(glm::mat3(x, y, z))};
}

// NaN or infinity becomes 0, which as a limit leaves no play on that side.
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
    // Bullet places a rigid body by its centre of mass, while the descriptor speaks in the
    // object's frame; the offset's inverse converts between them.
    const btTransform inA = a->ComOffset().inverse() * ToBt(frame);
    // Without a given frame, the joint is fitted to the bodies as they stand, so both frames
    // coincide and nothing snaps. With a at (0,2,0), b at (0,5,0), no rotation and an anchor of
    // (0,1,0), the joint sits at (0,3,0), which is (0,-2,0) seen from b.
    Pose connectedFrame = desc.connectedFrameSet
                              ? desc.connectedFrame
                              : FromBt(ToBt(b->ObjectPose()).inverse() * ToBt(a->ObjectPose()) * ToBt(frame));
    const btTransform inB = b->ComOffset().inverse() * ToBt(connectedFrame);
    auto constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*a->rb, *b->rb, inA, inB, RO_XYZ);
    constraint->setLinearLowerLimit(btVector3(0, 0, 0));
    constraint->setLinearUpperLimit(btVector3(0, 0, 0));
    // Sorted because Bullet takes an axis whose lower limit is above its upper one as free. Limits
    // of 20 and -70 give -70 to 20.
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
    const JointId id = rec->id;
    // The record lives on the heap, so this reference stays good when its owner moves into the
    // map.
    JointRec& joint = *rec;
    _impl->jointIndex[id] = rec.get();
    _impl->joints[id] = std::move(rec);
    a->joints.push_back(id);
    b->joints.push_back(id);
    // Either may leave dormancy for it; the joint goes in with both.
    _impl->PlaceBody(*a);
    _impl->PlaceBody(*b);
    // Comes after both PlaceBody calls, since a joint enters the world only when both its bodies
    // are in it.
    _impl->PlaceJoint(joint);
    a->rb->activate(true);
    b->rb->activate(true);
    return id;
}

// Brings the constraint's presence in Bullet's world in line with its bodies. It compares the
// wanted state with the current one, so repeated calls neither add nor remove it twice.
void PhysicsWorld::Impl::PlaceJoint(JointRec& j) {
    const BodyRec* a = B(j.body);
    const BodyRec* b = B(j.connected);
    const bool in = a && b && a->inWorld && b->inWorld;
    if (in == j.inWorld) return;
    if (in)
        world.addConstraint(j.constraint.get(), true); // the two bodies never collide
    else
        world.removeConstraint(j.constraint.get());
    j.inWorld = in;
}

// The id must be one of the joint's two ends: any other yields the first body.
BodyRec* PhysicsWorld::Impl::OtherBody(const JointRec& j, BodyId body) const {
    return B(j.body == body ? j.connected : j.body);
}

// Takes the joint out of the world and off both bodies' lists, but leaves the maps alone: the
// caller erases the entries afterwards, which frees the constraint. Bullet holds only a raw
// pointer, so the removal has to come first.
void PhysicsWorld::Impl::RemoveJoint(JointRec& j) {
    ++endedJoints;
    if (j.inWorld) world.removeConstraint(j.constraint.get());
    j.inWorld = false;
    for (BodyId id : {j.body, j.connected})
        if (BodyRec* b = B(id)) {
            std::erase(b->joints, j.id);
            PlaceBody(*b); // with one joint less it may be dormant now
            b->rb->activate(true);
        }
}

void PhysicsWorld::Impl::DestroyJointsOf(BodyId body) {
    const BodyRec* b = B(body);
    if (!b) return;
    const std::vector<JointId> ids = b->joints; // RemoveJoint takes them off the list
    for (JointId id : ids) {
        // Relies on each listed id having a record in the map; creation and removal keep the two
        // in step.
        auto it = joints.find(id);
        RemoveJoint(*it->second);
        jointIndex.erase(id);
        joints.erase(it);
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

// Grows in RemoveJoint, so it counts joints ended directly as well as those ended through a body.
uint64_t PhysicsWorld::EndedJointCount() const { return _impl->endedJoints; }

} // namespace Host
