/*
 * Softens contacts between fast bodies and marked colliders. Init registers one callback twice,
 * and the physics calls it with batches of contact pairs; the first batch of a step copies the
 * baked records, and each pair is then matched by collider id and body id. A body over the speed
 * limit gets its timer set to 1 in both the copy and the component, which keeps later contacts
 * soft after it has slowed.
 */
#include "core/physics/PenetrationPhysicsSystem.h"

#include "core/physics/PenetrationComponents.h"
#include "host/log/Log.h"
#include "host/physics/PhysicsScene.h"

namespace Kestrine {

void PenetrationPhysicsSystem::Init(Host::Ecs::Systems& systems) {
    _systems = &systems;
    _colliders = &systems.GetFilter<Host::Ecs::Inc<PenetrationColliderModificatorComp>>();
    // Both components are required, so a record whose source component has been removed is not
    // matched.
    _bodies = &systems.GetFilter<Host::Ecs::Inc<PenetrationRigidbodyModificatorComp, PenetrationRigidbodyComp>>();
    _physics = systems.TryGet<Host::PhysicsScene>();
    if (!_physics) {
        Host::Log::Warning("PenetrationPhysicsSystem: no physics offered; penetration handling is off");
        return;
    }
    // The hook captures this, so the system must outlive both registrations; Destroy ends them.
    auto hook = [this](std::span<Host::ModifiableContactPair> pairs) { PhysicsOnContactModifyEvent(_physics, pairs); };
    _hook = _physics->World().AddContactModifyHook(hook, false);
    _continuousHook = _physics->World().AddContactModifyHook(hook, true);
}

void PenetrationPhysicsSystem::Destroy(Host::Ecs::Systems&) {
    if (!_physics) return;
    _physics->World().RemoveContactModifyHook(_hook);
    _physics->World().RemoveContactModifyHook(_continuousHook);
    _physics = nullptr;
}

void PenetrationPhysicsSystem::TakeSnapshot() {
    _colliderRecords.clear();
    _bodyRecords.clear();
    auto& colliders = _systems->GetPool<PenetrationColliderModificatorComp>();
    auto& bodies = _systems->GetPool<PenetrationRigidbodyModificatorComp>();
    for (Host::Ecs::Entity e : *_colliders) {
        const auto& c = colliders.Get(e);
        _colliderRecords.push_back({c.instanceId, c.speedThreshold, c.maxImpulse, c.friction});
    }
    for (Host::Ecs::Entity e : *_bodies) {
        const auto& b = bodies.Get(e);
        _bodyRecords.push_back({e, b.instanceId, b.velocity, b.penetrationTimer});
    }
}

void PenetrationPhysicsSystem::PhysicsOnContactModifyEvent(Host::PhysicsScene* scene,
                                                           std::span<Host::ModifiableContactPair> pairs) {
    if (!_systems) return;
    uint64_t step = scene ? scene->World().StepCount() : ~0ull - 1;
    // Batches of one step share the copy, so a timer raised by an earlier batch is seen by later
    // ones.
    if (!scene || step != _snapshotStep) {
        TakeSnapshot();
        _snapshotStep = step;
    }
    auto& bodies = _systems->GetPool<PenetrationRigidbodyModificatorComp>();
    for (Host::ModifiableContactPair& pair : pairs) {
        for (const ColliderRecord& collider : _colliderRecords) {
            if (collider.instanceId != pair.otherColliderInstanceId) continue;
            BodyRecord* body = nullptr;
            for (BodyRecord& b : _bodyRecords) {
                if (b.instanceId == pair.bodyInstanceId) {
                    body = &b;
                    break;
                }
            }
            if (!body) continue; // try the next collider record
            float speed = glm::length(body->velocity);
            // With a threshold of 5, a body at 8 starts softening; slowed to 2 at a later contact
            // it stays soft while the timer is above 0, and that contact sets the timer back to 1.
            if (speed > collider.speedThreshold || body->penetrationTimer > 0) {
                body->penetrationTimer = 1;
                // The copy is replaced at the next snapshot, so the component has to carry the
                // timer over.
                if (bodies.Has(body->entity)) bodies.Get(body->entity).penetrationTimer = 1;
            }
            if (body->penetrationTimer > 0 && pair.contactCount() > 0) {
                for (int i = 0; i < pair.contactCount(); ++i) {
                    pair.SetBounciness(i, 0);
                    pair.SetSeparation(i, 0);
                    pair.SetMaxImpulse(i, collider.maxImpulse);
                    pair.SetStaticFriction(i, collider.friction);
                    pair.SetDynamicFriction(i, collider.friction);
                    pair.SetTargetVelocity(i, Host::Vector3(0.0f));
                }
            }
            break; // the first matching body decides the pair
        }
    }
}

} // namespace Kestrine
