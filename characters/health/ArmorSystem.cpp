/*
 * Feeds armour to entities with a timed supply, then removes armour that is used up, announcing
 * both as a health change. Supplies run first, so a tick can lift an empty armour above zero
 * before the removal pass looks at it.
 */
#include "characters/health/ArmorSystem.h"

#include "characters/health/HealthComps.h"
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "host/time/Time.h"

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Inc;

void ArmorSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _supplies = &systems.GetFilter<Inc<AddArmorPerTimeComp>>();
    _armors = &systems.GetFilter<Inc<ArmorComp>>();
    _bus = &systems.Get<EventBus>();
    _time = &systems.Get<Host::Time>();
}

void ArmorSystem::Run(Host::Ecs::Systems&) {
    const float dt = _time->DeltaTime();
    auto& supplies = _world->GetPool<AddArmorPerTimeComp>();
    auto& armors = _world->GetPool<ArmorComp>();
    for (Entity e : *_supplies) {
        AddArmorPerTimeComp& supply = supplies.Get(e);
        supply.WorkTime += dt;
        supply.WorkTickTime += dt;
        if (supply.WorkTickTime >= supply.TickTime) {
            // Subtracting keeps the remainder: with a TickTime of 1, reaching 1.2 leaves 0.2 for
            // the next tick. At most one tick is paid per run.
            supply.WorkTickTime -= supply.TickTime;
            ArmorComp& armor = armors.Has(e) ? armors.Get(e) : armors.Add(e);
            armor.value += supply.ArmorPerTick;
            armor.maxValue += supply.ArmorPerTick;
            _bus->NewEventSingleton<HealthChangeEvent>();
        }
        // Checked after the tick, so one falling due in the last frame is still paid.
        if (supply.WorkTime >= supply.Time) supplies.Del(e);
    }
    for (Entity e : *_armors) {
        if (armors.Get(e).value > 0) continue;
        armors.Del(e);
        _bus->NewEventSingleton<HealthChangeEvent>();
    }
}

} // namespace Kestrine
