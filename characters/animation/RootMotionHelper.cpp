/*
 * Awake finds the components and turns off the animator's own root motion; OnAnimatorMove then
 * applies each root step itself.
 */
#include "characters/animation/RootMotionHelper.h"

#include "host/physics/Rigidbody.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"

namespace Kestrine {

void RootMotionHelper::Awake() {
    _animator = Object().GetHandle<Host::Animator>();
    _body = Object().GetHandle<Host::Rigidbody>();
    if (Host::Animator* animator = _animator.Get()) animator->applyRootMotion = false;
}

void RootMotionHelper::OnAnimatorMove() {
    Host::Animator* animator = _animator.Get();
    if (!animator) return;
    const Host::Vector3 delta = animator->DeltaPosition();
    const float dt = GetTime().DeltaTime();
    Host::Rigidbody* body = _body.Get();
    // A step of 0.1 over 0.02 seconds becomes a velocity of 5. The body keeps its vertical
    // velocity, so falling continues. A zero dt cannot be divided by and moves the transform
    // instead.
    if (usePhysics && body && dt > 0.0f) {
        body->SetVelocity(Host::Vector3(delta.x / dt, body->Velocity().y, delta.z / dt));
        return;
    }
    GetTransform().SetPosition(GetTransform().Position() + delta);
}

} // namespace Kestrine
