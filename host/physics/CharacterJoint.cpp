/*
 * Keeps a joint in the physics world for as long as the behaviour is enabled and both bodies are
 * there. OnEnable only registers with the scene's physics; Refresh does the creating, and does it
 * again when the stored id no longer names a joint. Id, SetDesc and OnDisable ask IsBound before
 * they use the stored physics pointer.
 */
#include "host/physics/CharacterJoint.h"

#include "host/log/Log.h"
#include "host/physics/PhysicsScene.h"
#include "host/physics/Rigidbody.h"
#include "host/scene/SceneObject.h"

namespace Host {

// Copies the settings only: _physics and _joint keep their defaults, so the copy makes a joint of
// its own and leaves the original's alone.
CharacterJoint::CharacterJoint(const CharacterJoint& other)
    : Behaviour(other), connectedBody(other.connectedBody), _desc(other._desc) {}

JointId CharacterJoint::Id() const {
    if (!_physics || !PhysicsScene::IsBound(GetScene(), _physics)) return kNoId;
    return _physics->World().JointExists(_joint) ? _joint : kNoId;
}

// A desc taken from Desc() after a joint was made carries connectedFrameSet, so the earlier rest
// relation goes along with it.
void CharacterJoint::SetDesc(const CharacterJointDesc& desc) {
    _desc = desc;
    if (_physics && PhysicsScene::IsBound(GetScene(), _physics)) {
        _physics->World().DestroyJoint(_joint);
        _joint = kNoId;
    }
}

void CharacterJoint::OnEnable() {
    _physics = PhysicsScene::Find(GetScene());
    if (!_physics) {
        Log::Warning("CharacterJoint on \"" + Object().Path() + "\": the scene has no physics; the joint does nothing");
        return;
    }
    _physics->Register(*this);
}

void CharacterJoint::OnDisable() {
    if (!PhysicsScene::IsBound(GetScene(), _physics)) {
        _physics = nullptr;
        return;
    }
    _physics->World().DestroyJoint(_joint);
    _joint = kNoId;
    _physics->Unregister(*this);
}

bool CharacterJoint::Refresh(PhysicsWorld& world) {
    if (_joint != kNoId && world.JointExists(_joint)) return true;
    _joint = kNoId;
    const Rigidbody* body = Object().GetBehaviour<Rigidbody>();
    const Rigidbody* connected = connectedBody.Get();
    // Fails without a log entry, since a body may just not be in the world yet and a later call
    // tries again.
    if (!body || !connected || !body->InWorld() || !connected->InWorld() || body == connected) return false;
    _joint = world.CreateCharacterJoint(body->Id(), connected->Id(), _desc);
    if (_joint == kNoId) return false;
    // Remade later (a body left and came back) in the relation of now.
    _desc.connectedFrame = world.GetConnectedFrame(_joint);
    _desc.connectedFrameSet = true;
    return true;
}

} // namespace Host
