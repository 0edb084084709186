/*
 * Copies what the contact hook needs from each marked body into a flat record on the same entity,
 * creating the record on the first pass. Later passes write only the velocity, so a timer set by
 * the hook survives them.
 */
#include "core/physics/PenetrationBodyBakeSystem.h"

#include "core/physics/PenetrationComponents.h"

namespace Kestrine {

void PenetrationBodyBakeSystem::Init(Host::Ecs::Systems& systems) {
    _filter = &systems.GetFilter<Host::Ecs::Inc<PenetrationRigidbodyComp>>();
}

void PenetrationBodyBakeSystem::Run(Host::Ecs::Systems& systems) {
    auto& sources = systems.GetPool<PenetrationRigidbodyComp>();
    auto& baked = systems.GetPool<PenetrationRigidbodyModificatorComp>();
    for (Host::Ecs::Entity entity : *_filter) {
        Host::Rigidbody* body = sources.Get(entity).rigidbody.Get();
        // A body that is gone counts as standing still.
        Host::Vector3 velocity = body ? body->Velocity() : Host::Vector3(0.0f);
        if (!baked.Has(entity)) {
            PenetrationRigidbodyModificatorComp& record = baked.Add(entity);
            record.instanceId = body ? body->InstanceId() : 0;
            record.velocity = velocity;
            record.penetrationTimer = 0;
        } else {
            baked.Get(entity).velocity = velocity;
        }
    }
}

} // namespace Kestrine
