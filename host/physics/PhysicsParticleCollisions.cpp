/*
 * Turns a particle's step into a raycast that ignores triggers, and fills the hit record only when
 * something is struck.
 */
#include "host/physics/PhysicsParticleCollisions.h"

#include "host/physics/PhysicsScene.h"
#include "host/scene/SceneObject.h"

namespace Host {

bool PhysicsParticleCollisions::Linecast(const Vector3& from, const Vector3& to, uint32_t layerMask,
                                         ParticleCollisionEvent& hit) const {
    const Vector3 step = to - from;
    const float length = Magnitude(step);
    // A step this short has no usable direction, and the division below needs a length above zero.
    if (length <= 1e-6f) return false;
    RaycastHit ray;
    if (!_physics.World().Raycast(from, step / length, ray, length, layerMask, QueryTriggerInteraction::Ignore))
        return false;
    hit.intersection = ray.point;
    hit.normal = ray.normal;
    const SceneObject* object = _physics.GetColliderObject(ray.collider);
    // A collider with no live object still counts as a hit, with an empty handle.
    hit.colliderObject = object ? object->Handle() : ObjectHandle();
    return true;
}

} // namespace Host
