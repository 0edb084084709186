/*
 * Decides which characters are in battle mode and tells the event bus when the player enters or
 * leaves it. Each frame runs in a fixed order: triggers refresh their timers, timers count down,
 * then the activate and deactivate events are applied to the player. The presence of
 * BattleModeComp is the mode itself, so Enter and Leave are the places here that add and remove
 * it.
 */
#include "characters/battle/BattleModeSystem.h"

#include "characters/battle/BattleComps.h"
#include "characters/player/PlayerComps.h"
#include "characters/shared/CombatComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/bridge/MonoEntity.h"
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"

#include <algorithm>

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Inc;

void BattleModeSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _players = &systems.GetFilter<Inc<PlayerComp>>();
    _triggers = &systems.GetFilter<Inc<BattleModeTriggerComp>>();
    _humans = &systems.GetFilter<Inc<HumanComp, GameObjectComp>>();
    _battles = &systems.GetFilter<Inc<BattleModeComp>>();
    _bus = &systems.Get<EventBus>();
    _time = &systems.Get<Host::Time>();
}

void BattleModeSystem::Run(Host::Ecs::Systems&) {
    // Comes before the countdown so that an enemy still in range renews the timer first. With 0.01
    // left and a dt of 0.02, the other order would end the mode and start it again, with an event
    // for each.
    Triggers();

    const float dt = _time->DeltaTime();
    auto& battles = _world->GetPool<BattleModeComp>();
    for (Entity e : *_battles) {
        BattleModeComp& battle = battles.Get(e);
        // A drawn weapon freezes the timer; only the deactivate event ends the mode then.
        if (battle.alwaysOn) continue;
        battle.timeToReset -= dt;
        if (battle.timeToReset <= 0) Leave(e);
    }

    if (_bus->HasEventSingleton<ActivateBattleModeEvent>())
        for (Entity e : *_players) {
            Enter(e);
            BattleModeComp& battle = battles.Get(e);
            battle.alwaysOn = true;
            battle.timeToReset = std::max(battle.timeToReset, kDrawnHold);
        }
    // Handled last, so if both events arrive in one frame the player ends up out of battle mode.
    if (_bus->HasEventSingleton<DeactivateBattleModeEvent>())
        for (Entity e : *_players)
            if (battles.Has(e)) Leave(e);
}

// The first human in range decides: an enemy holds battle mode, anyone else
// lets it run out. The trigger's own character is not one of them.
void BattleModeSystem::Triggers() {
    auto& triggers = _world->GetPool<BattleModeTriggerComp>();
    auto& objects = _world->GetPool<GameObjectComp>();
    auto& fractions = _world->GetPool<FractionComp>();
    for (Entity t : *_triggers) {
        const BattleModeTriggerComp& trigger = triggers.Get(t);
        const MonoEntity* mono = trigger.monoEntity.Get();
        if (!MonoEntityExtensions::IsValid(mono)) continue;
        const Entity character = mono->Entity();
        if (!_world->IsEntityAlive(character) || !objects.Has(character)) continue;
        const Host::Vector3 at = mono->Object().GetTransform().Position();
        // Squared to spare a root, and compared with x and z alone. With radius 3, a human 2 away
        // on both axes counts (8 against 9), however high or low they stand.
        const float radiusSqr = trigger.radius * trigger.radius;
        for (Entity h : *_humans) {
            if (h == character || !fractions.Has(h)) continue;
            const Host::SceneObject* object = objects.Get(h).Transform.Get();
            if (!object) continue;
            const Host::Vector3 p = object->GetTransform().Position();
            const float dx = p.x - at.x, dz = p.z - at.z;
            if (dx * dx + dz * dz > radiusSqr) continue;
            if (fractions.Get(h).fraction == Fraction::Enemies) {
                Enter(character);
                BattleModeComp& battle = _world->GetPool<BattleModeComp>().Get(character);
                // The larger value wins, so a trigger never shortens a longer hold already
                // running.
                battle.timeToReset = std::max(battle.timeToReset, kTriggerHold);
            }
            break;
        }
    }
}

void BattleModeSystem::Enter(Entity e) {
    auto& battles = _world->GetPool<BattleModeComp>();
    // Repeated calls while the mode is on change nothing, which keeps the count and the event to
    // real entries.
    if (battles.Has(e)) return;
    battles.Add(e);
    ++_entered;
    if (_world->GetPool<PlayerComp>().Has(e)) _bus->NewEventSingleton<InBattleModeEvent>();
}

// Deletes without checking, so callers must know the component is there: Run comes here from the
// _battles filter or after Has.
void BattleModeSystem::Leave(Entity e) {
    _world->GetPool<BattleModeComp>().Del(e);
    if (_world->GetPool<PlayerComp>().Has(e)) _bus->NewEventSingleton<OutBattleModeEvent>();
}

} // namespace Kestrine
