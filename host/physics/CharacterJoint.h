// A joint from this object's Rigidbody to a connected one (designer fields
// "connectedBody", "anchor", "axis", "swingAxis", "lowTwistLimit",
// "highTwistLimit", "swing1Limit", "swing2Limit"; see CharacterJointDesc in
// PhysicsWorld.h). The joint is made at the first step where both bodies
// are in the world and made again, in the same rest relation, whenever both
// come back after one left; it ends when the behaviour is disabled.
#pragma once

#include "host/physics/PhysicsWorld.h"
#include "host/scene/Behaviour.h"
#include "host/scene/ObjectHandle.h"

namespace Host {

class PhysicsScene;
class Rigidbody;

class CharacterJoint : public Behaviour {
public:
    CharacterJoint() = default;
    CharacterJoint(const CharacterJoint& other);

    ComponentHandle<Rigidbody> connectedBody;

    template <class V>
    void Fields(V& v) {
        v("connectedBody", connectedBody);
        v("anchor", _desc.anchor);
        v("axis", _desc.axis);
        v("swingAxis", _desc.swingAxis);
        v("lowTwistLimit", _desc.lowTwistLimit);
        v("highTwistLimit", _desc.highTwistLimit);
        v("swing1Limit", _desc.swing1Limit);
        v("swing2Limit", _desc.swing2Limit);
    }

    const CharacterJointDesc& Desc() const { return _desc; }
    // Takes effect when the joint is next made: at once if it exists now.
    void SetDesc(const CharacterJointDesc& desc);
    // The world's joint while it exists, else kNoId.
    JointId Id() const;

    void OnEnable() override;
    void OnDisable() override;

    // Called by the physics before a step while some joint is not made or
    // one has ended: makes the joint if both bodies are in; whether it exists.
    bool Refresh(PhysicsWorld& world);

private:
    PhysicsScene* _physics = nullptr;
    CharacterJointDesc _desc;
    JointId _joint = kNoId;
};

} // namespace Host
