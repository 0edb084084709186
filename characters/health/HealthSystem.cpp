/*
 * Run scales characters that have not been scaled yet, then hands each living one without health
 * to StartDying. Component marks make both steps happen once: HealthScaledComp takes an entity out
 * of _unscaled, and DieComp takes it out of _living. While damage is disabled neither step runs,
 * so characters added meanwhile wait for the first run afterwards.
 */
#include "characters/health/HealthSystem.h"

#include "characters/damage/DamageComps.h"
#include "characters/death/DeathComps.h"
#include "characters/health/HealthComps.h"
#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"
#include "core/analytics/AnalyticsComps.h"
#include "core/bridge/ColliderMonoEntity.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/config/GameConfig.h"
#include "core/data/PlayerService.h"
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "core/spawn/SpawnComps.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/scene/SceneObject.h"

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

void HealthSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _disabled = &systems.GetFilter<Inc<DisableDamageSystemsComp>>();
    _unscaled = &systems.GetFilter<Inc<HealthComp, HumanComp>, Exc<PlayerComp, HealthScaledComp>>();
    _living = &systems.GetFilter<Inc<HealthComp, GameObjectComp, HumanComp>, Exc<DeadComp, DieComp>>();
    _config = &systems.Get<GameConfig>();
    _bus = &systems.Get<EventBus>();
    _player = systems.TryGet<PlayerService>();
}

void HealthSystem::Run(Host::Ecs::Systems&) {
    if (_disabled->GetEntitiesCount() > 0) return;
    auto& health = _world->GetPool<HealthComp>();
    // The player service is optional; without it the level counts as 0.
    const int level = _player ? _player->PlayerSaveData.Data().level : 0;
    if (_unscaled->GetEntitiesCount() > 0) {
        const float mult = _levels.At(_config->playerConfig, level).npcHpMult;
        auto& scaled = _world->GetPool<HealthScaledComp>();
        for (Entity e : *_unscaled) {
            HealthComp& h = health.Get(e);
            // Both values take the same factor, so the health fraction is kept: 50 of 100 with a
            // multiplier of 1.5 becomes 75 of 150.
            h.maxHealth *= mult;
            h.health *= mult;
            // Without this mark the multiplier would be applied again on each run and compound.
            scaled.Add(e);
        }
    }
    for (Entity e : *_living) {
        HealthComp& h = health.Get(e);
        if (h.health > 0) continue;
        if (h.immortal) {
            h.health = 1;
            continue;
        }
        StartDying(e);
    }
}

void HealthSystem::StartDying(Entity e) {
    const bool isPlayer = _world->GetPool<PlayerComp>().Has(e);
    const float sleepTime = isPlayer ? kPlayerSleepTime : _config->deadSleepTime;
    Host::SceneObject* object = _world->GetPool<GameObjectComp>().Get(e).Transform.Get();

    auto& ragdolls = _world->GetPool<ActiveRagDollComp>();
    // A ragdoll that is already active keeps its direction and impulse; only its time is replaced.
    if (ragdolls.Has(e)) {
        ragdolls.Get(e).Time = sleepTime;
    } else {
        ActiveRagDollComp& request = ragdolls.Add(e);
        request.Time = sleepTime;
        // The fallback is the character's own downward direction. A recorded last hit overrides it
        // below and also supplies the impulse, which is otherwise left at its default.
        if (object) request.Direction = -object->GetTransform().Up();
        auto& last = _world->GetPool<LastDamageComp>();
        if (last.Has(e)) {
            request.Direction = last.Get(e).Direction;
            request.Impulse = _config->deadImpulse;
        }
    }
    // Only the object carrying the found ColliderMonoEntity changes layer, not the whole
    // character.
    if (object)
        if (auto* link = object->GetBehaviourInChildren<ColliderMonoEntity>(true))
            link->Object().SetLayer(_config->deadLayer);

    auto& sleeps = _world->GetPool<SleepComp>();
    (sleeps.Has(e) ? sleeps.Get(e) : sleeps.Add(e)).Time = sleepTime;
    // Added without a Has check because _living excludes entities that have DieComp. The sleep and
    // analytics components have no such guarantee, so they are checked first.
    _world->GetPool<DieComp>().Add(e);
    auto& deaths = _world->GetPool<DeathAnalyticsComp>();
    if (!deaths.Has(e)) deaths.Add(e);
    if (isPlayer)
        _bus->NewEventSingleton<GameOverEvent>().Wasted = true;
    else
        _bus->NewEvent<KilledEvent>().EntityId = e;
}

} // namespace Kestrine
