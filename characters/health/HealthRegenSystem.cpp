/*
 * Run makes three passes with the same time step: passive regeneration, the countdown of pauses,
 * then supply healing. Pauses count down after regeneration, so an entity whose pause ends now
 * regenerates from the next run. Supply healing does not look at the pause.
 */
#include "characters/health/HealthRegenSystem.h"

#include "characters/death/DeathComps.h"
#include "characters/health/HealthComps.h"
#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "host/time/Time.h"

#include <algorithm>

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

void HealthRegenSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _regenerating =
        &systems.GetFilter<Inc<HealthComp, HealthRegenComp>, Exc<BlockHealthRegenComp, DeadComp, DieComp>>();
    _blocked = &systems.GetFilter<Inc<HealthRegenComp, BlockHealthRegenComp>>();
    _restoring = &systems.GetFilter<Inc<HealthComp, HealthRestoreComp>>();
    _bus = &systems.Get<EventBus>();
    _time = &systems.Get<Host::Time>();
}

void HealthRegenSystem::Run(Host::Ecs::Systems&) {
    const float dt = _time->DeltaTime();
    auto& players = _world->GetPool<PlayerComp>();
    _regenerating->Each<HealthComp, HealthRegenComp>([&](Entity e, HealthComp& h, HealthRegenComp& regen) {
        // Cleared before the early return, so an entity at full health does not keep a flag from
        // an earlier frame.
        regen.regenerating = false;
        if (h.health >= h.maxHealth) return;
        const float next = h.health + regen.healthPerSecond * dt;
        // Tested on the unclamped sum: 99.5 of 100 with 10 per second and a 0.1 second step gives
        // 100.5, so health becomes 100 and the flag is false.
        regen.regenerating = next < h.maxHealth;
        h.health = std::min(next, h.maxHealth);
        if (players.Has(e)) _bus->NewEventSingleton<HealthChangeEvent>();
    });

    auto& blocks = _world->GetPool<BlockHealthRegenComp>();
    for (Entity e : *_blocked) {
        BlockHealthRegenComp& block = blocks.Get(e);
        block.Time -= dt;
        if (block.Time <= 0) blocks.Del(e);
    }

    auto& restores = _world->GetPool<HealthRestoreComp>();
    auto& health = _world->GetPool<HealthComp>();
    for (Entity e : *_restoring) {
        HealthRestoreComp& restore = restores.Get(e);
        restore.WorkTime += dt;
        restore.WorkTickTime += dt;
        if (restore.WorkTickTime >= restore.TickTime) {
            // Subtracting keeps the surplus: with a tick of 0.5, a timer at 0.6 goes on from 0.1.
            // A reset to zero would lose time on each tick.
            restore.WorkTickTime -= restore.TickTime;
            HealthComp& h = health.Get(e);
            h.health = std::min(h.health + restore.HealPerTick, h.maxHealth);
        }
        // Checked after the tick, so a heal that falls due on the last frame is still given.
        if (restore.WorkTime >= restore.Time) restores.Del(e);
    }
}

} // namespace Kestrine
