/*
 * Works out strength and direction separately, as they are measured from different centres.
 */
#include "host/physics/ExplosionForce.h"

namespace Host {

std::optional<Vector3> ExplosionForceAt(const Vector3& bodyPosition, float explosionForce, const Vector3& centre,
                                        float radius, float upwardsModifier) {
    const Vector3 up(0.0f, 1.0f, 0.0f);
    float distance = glm::length(bodyPosition - centre);
    if (radius > 0.0f && distance > radius) return std::nullopt;
    // At radius 10 and distance 4 this is 0.6. Exactly at the radius it is 0, which gives a zero
    // force and not nullopt.
    float falloff = radius > 0.0f ? 1.0f - distance / radius : 1.0f;
    Vector3 away = bodyPosition - (centre - up * upwardsModifier);
    float len = glm::length(away);
    Vector3 dir = len > 1e-6f ? away / len : up;
    return dir * (explosionForce * falloff);
}

} // namespace Host
