/*
 * Turns trigger contacts into buoyancy: Awake makes the box beside it a trigger and keeps a handle
 * to it, enter events may play a pooled splash, and stay events measure the overlap and push the
 * body up. Each contact arrives as a collider id and is resolved through the physics scene; a
 * collider without a rigid body is ignored. FixedUpdate empties the list of lifted bodies, and
 * stay events fill it again.
 */
#include "characters/water/WaterBuoyancy.h"

#include "core/bridge/MonoEntity.h"
#include "core/pooling/PoolingSystem.h"
#include "host/physics/PhysicsScene.h"
#include "host/physics/Rigidbody.h"
#include "host/scene/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace Kestrine {

// At once, so bodies placed inside are never pushed out of a solid box.
void WaterBuoyancy::Awake() {
    if (Host::BoxCollider* box = Object().GetBehaviour<Host::BoxCollider>()) {
        box->SetTrigger(true);
        waterCollider = HandleOf(*box);
    }
}

Host::Collider* WaterBuoyancy::Other(Host::ColliderId id) const {
    const Host::PhysicsScene* physics = Host::PhysicsScene::Find(Object().GetScene());
    return physics ? physics->GetCollider(id) : nullptr;
}

// Treats the body as its axis-aligned bounding box. Bounds of 1 by 1 by 1 half under water, with
// density 500 and gravity 9.81, give 0.5 * 500 * 9.81 = 2452.5; a mass of 100 leaves 2352.5. A
// mass above the buoyancy gives 0, never a downward push.
float WaterBuoyancy::Lift(const Host::Bounds& water, const Host::Bounds& bounds, float mass, float density,
                          float gravity) {
    const Host::Vector3 size = bounds.extents * 2.0f;
    const float height = std::min(water.Max().y, bounds.Max().y) - std::max(water.Min().y, bounds.Min().y);
    const float buoyancy = size.x * size.z * height * density * std::fabs(gravity);
    // Negative overlap gives a negative B: the clamp's upper end is below its lower one.
    return buoyancy <= 0.0f ? 0.0f : std::clamp(buoyancy - mass, 0.0f, buoyancy);
}

void WaterBuoyancy::OnTriggerEnter(Host::ColliderId other) {
    Host::Collider* collider = Other(other);
    Host::Rigidbody* body = collider ? collider->AttachedRigidbody() : nullptr;
    if (!body || !body->Object().GetBehaviour<MonoEntity>()) return;
    PoolableParticles* key = splashEffectPrefab.Get();
    if (!key) return;
    PoolableParticles* splash =
        PoolingSystem::Pool(*key, collider->GetTransform().Position(), Host::IdentityQuaternion());
    if (splash)
        if (Host::ParticleSystem* particles = splash->ParticleSystem()) particles->Play();
}

void WaterBuoyancy::OnTriggerStay(Host::ColliderId other) {
    Host::BoxCollider* water = waterCollider.Get();
    Host::Collider* collider = Other(other);
    Host::Rigidbody* body = collider ? collider->AttachedRigidbody() : nullptr;
    if (!water || !body) return;
    const Host::PhysicsScene* physics = Host::PhysicsScene::Find(Object().GetScene());
    const float gravity = physics ? Host::Magnitude(physics->World().GetGravity()) : 9.81f;
    const float lift = Lift(water->GetBounds(), collider->GetBounds(), body->Mass(), density, gravity);
    body->AddForce(Host::Vector3(0.0f, lift, 0.0f), Host::ForceMode::Force);
    // A body with several colliders is pushed once for each of them but listed once.
    if (lift > 0.0f && std::find(_lifted.begin(), _lifted.end(), body->InstanceId()) == _lifted.end())
        _lifted.push_back(body->InstanceId());
}

} // namespace Kestrine
