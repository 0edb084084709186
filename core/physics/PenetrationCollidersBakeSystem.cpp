/*
 * Turns each marked collider into a flat record of id and limits that the contact hook can match
 * without touching the collider. The filter excludes entities that already have the record, so
 * adding it is also what prevents a second bake. Later edits to the source component or the config
 * are not picked up while the record stays.
 */
#include "core/physics/PenetrationCollidersBakeSystem.h"

#include "core/config/GameConfig.h"
#include "core/physics/PenetrationComponents.h"
#include "host/log/Log.h"

namespace Kestrine {

void PenetrationCollidersBakeSystem::Init(Host::Ecs::Systems& systems) {
    _filter =
        &systems
             .GetFilter<Host::Ecs::Inc<PenetrationColliderComp>, Host::Ecs::Exc<PenetrationColliderModificatorComp>>();
    _config = &systems.Get<GameConfig>();
}

void PenetrationCollidersBakeSystem::Run(Host::Ecs::Systems& systems) {
    auto& sources = systems.GetPool<PenetrationColliderComp>();
    auto& baked = systems.GetPool<PenetrationColliderModificatorComp>();
    const DestructiblesConfig& defaults = _config->destructiblesConfig;
    for (Host::Ecs::Entity entity : *_filter) {
        const PenetrationColliderComp source = sources.Get(entity);
        Host::Collider* collider = source.collider.Get();
        PenetrationColliderModificatorComp& record = baked.Add(entity);
        if (!collider) {
            // A record that matches no contact: the entity is baked all the same.
            Host::Log::Warning("PenetrationCollidersBakeSystem: entity " + std::to_string(entity) +
                               " names no live collider");
        } else {
            record.instanceId = collider->InstanceId();
            collider->SetHasModifiableContacts(true);
        }
        // The three settings switch together: with overrideGlobal on, a maxImpulse left at 0 is
        // used as 0 and does not fall back to the config.
        record.maxImpulse = source.overrideGlobal ? source.maxImpulse : defaults.maxImpulse;
        record.friction = source.overrideGlobal ? source.friction : defaults.friction;
        record.speedThreshold = source.overrideGlobal ? source.speedThreshold : defaults.speedThreshold;
    }
}

} // namespace Kestrine
