/*
 * Waits for `test` and then lets physics take over the character's bodies from the animator.
 */
#include "core/behaviours/RagdollTest.h"

#include "host/log/Log.h"
#include "host/physics/Rigidbody.h"
#include "host/scene/SceneObject.h"

namespace Kestrine {

void RagdollTest::OnEnable() { _characterAnimator = Object().GetHandle<Host::Animator>(); }

void RagdollTest::FixedUpdate() {
    if (!test) return;
    // Cleared before the animator is looked up, so a missing one is warned about once, not every
    // step.
    test = false;
    Host::Animator* animator = _characterAnimator.Get();
    if (!animator) {
        Host::Log::Warning("RagdollTest on \"" + Object().Path() + "\": no animator on the object");
        return;
    }
    animator->SetEnabled(false);
    for (Host::Rigidbody* body : animator->Object().GetBehavioursInChildren<Host::Rigidbody>()) {
        // Kinematic bodies ignore forces, so this precedes the impulse.
        body->SetKinematic(false);
        body->AddForce(Host::Vector3(0, 1, 0), Host::ForceMode::Impulse);
    }
}

} // namespace Kestrine
