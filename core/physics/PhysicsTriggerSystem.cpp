/*
 * Keeps a count of entered zones on each prop and switches its body between simulated and
 * kinematic. Both event kinds pass through PropBody, which yields the prop entity and its body; a
 * null body skips the event. The counter is created on the first entry and is not removed here
 * when it returns to zero.
 */
#include "core/physics/PhysicsTriggerSystem.h"

#include "core/bridge/EntityObjectComps.h"
#include "core/data/DestructibleComp.h"
#include "core/physics/EcsPhysicsExtensions.h"
#include "core/physics/PhysicsInteractionComps.h"
#include "host/physics/Rigidbody.h"
#include "host/scene/SceneObject.h"

namespace Kestrine {

namespace {

// The prop's body when the event is valid, the sender is a marked zone and
// the other side a destructible with a scene object that has a body.
template <class E>
Host::Rigidbody* PropBody(Host::Ecs::Systems& systems, const E& e, Host::Ecs::Entity& prop) {
    // Validity comes first because the next lines dereference both handles.
    if (!EcsPhysicsExtensions::IsValid(e)) return nullptr;
    Host::Ecs::Entity zone = e.SenderMonoEntity->Entity();
    prop = e.ColliderMonoEntity->Entity();
    if (!systems.GetPool<PhysicsTriggerComp>().Has(zone)) return nullptr;
    if (!systems.GetPool<DestructibleComp>().Has(prop) || !systems.GetPool<GameObjectComp>().Has(prop)) return nullptr;
    Host::SceneObject* object = systems.GetPool<GameObjectComp>().Get(prop).GameObject.Get();
    return object ? object->GetBehaviour<Host::Rigidbody>() : nullptr;
}

} // namespace

void PhysicsTriggerSystem::Init(Host::Ecs::Systems& systems) {
    _enters = &systems.GetFilter<Host::Ecs::Inc<OnTriggerEnterEvent>>();
    _exits = &systems.GetFilter<Host::Ecs::Inc<OnTriggerExitEvent>>();
}

void PhysicsTriggerSystem::Run(Host::Ecs::Systems& systems) {
    auto& enters = systems.GetPool<OnTriggerEnterEvent>();
    auto& exits = systems.GetPool<OnTriggerExitEvent>();
    auto& counters = systems.GetPool<PhysicsCounterComp>();
    // Entries go before exits so that a prop moving from one zone to another within a frame counts
    // 1, 2, 1 and does not touch zero; the reverse order would freeze it and wake it again.
    for (Host::Ecs::Entity report : *_enters) {
        Host::Ecs::Entity prop = 0;
        Host::Rigidbody* body = PropBody(systems, enters.Get(report), prop);
        if (!body) continue;
        if (!counters.Has(prop)) counters.Add(prop);
        counters.Get(prop).Count += 1;
        if (body->IsKinematic()) body->SetKinematic(false);
    }
    for (Host::Ecs::Entity report : *_exits) {
        Host::Ecs::Entity prop = 0;
        Host::Rigidbody* body = PropBody(systems, exits.Get(report), prop);
        // An exit for a prop without a counter is skipped, so it cannot start a count at -1.
        if (!body || !counters.Has(prop)) continue;
        int32_t& count = counters.Get(prop).Count;
        count -= 1;
        if (count <= 0 && !body->IsKinematic()) body->SetKinematic(true);
    }
}

} // namespace Kestrine
