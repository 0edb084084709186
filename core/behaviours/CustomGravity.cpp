/*
 * Pushes the body each physics step unless it sleeps or has been still too long; floatDelay
 * carries the still time from step to step.
 */
#include "core/behaviours/CustomGravity.h"

#include "host/time/Time.h"

namespace Kestrine {

void CustomGravity::Awake() {
    if (Host::Rigidbody* body = rigidBody.Get()) body->SetUseGravity(false);
}

void CustomGravity::FixedUpdate() {
    Host::Rigidbody* body = rigidBody.Get();
    if (!body) return;
    if (body->IsSleeping()) {
        floatDelay = 0;
        return;
    }
    Host::Vector3 v = body->Velocity();
    // Squared speed: 1e-4 means slower than 0.01 units per second.
    if (glm::dot(v, v) < 1e-4f) {
        floatDelay += GetTime().DeltaTime();
        if (floatDelay >= 1) return; // left to fall asleep
    } else {
        floatDelay = 0;
    }
    body->AddForce(gravityForce, Host::ForceMode::Acceleration);
}

} // namespace Kestrine
