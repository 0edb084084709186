/*
 * Handles three kinds of loss in a fixed order: trigger exits, then the lists of gun holders that
 * have a chosen target, then the lists of dead holders. Taking a single candidate off pairs
 * RemoveTarget with HideMarks, so the list and the mark on screen change together. The list's
 * HasTarget and Entity are read here but not reset; AttackTargetSelectSystem rewrites them when it
 * next chooses.
 */
#include "characters/targets/AttackTargetLeaveSystem.h"

#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"
#include "characters/shared/CombatComps.h"
#include "characters/targets/TargetHelpers.h"
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "core/physics/PhysicsEventComps.h"

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Inc;

void AttackTargetLeaveSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _exits = &systems.GetFilter<Inc<OnTriggerExitEvent>>();
    _holders = &systems.GetFilter<Inc<AttackTargetsComp, GunHolderComp>>();
    _dead = &systems.GetFilter<Inc<AttackableComp, DeadComp>>();
    _burning = &systems.GetFilter<Inc<AttackableComp, CarComp, CarFireComp>>();
    _deadHolders = &systems.GetFilter<Inc<AttackTargetsComp, DeadComp>>();
    _bus = &systems.Get<EventBus>();
}

void AttackTargetLeaveSystem::Run(Host::Ecs::Systems&) {
    auto& lists = _world->GetPool<AttackTargetsComp>();
    auto& exits = _world->GetPool<OnTriggerExitEvent>();
    for (Entity c : *_exits) {
        const OnTriggerExitEvent& exit = exits.Get(c);
        const MonoEntity* sender = exit.SenderMonoEntity.Get();
        const MonoEntity* other = exit.ColliderMonoEntity.Get();
        // Either side of the contact may be gone when its exit event is read, and the sender need
        // not hold a list, so all of this is settled before lists.Get is called.
        if (!sender || !other || !sender->Alive() || !other->Alive() || !lists.Has(sender->Entity())) continue;
        RemoveTarget(*_world, lists.Get(sender->Entity()), other->Entity());
        HideMarks(*_world, other->Entity(), false);
        HideBar(*_world, other->Entity());
    }

    const bool leftBattle = _bus->HasEventSingleton<OutBattleModeEvent>();
    auto& holders = _world->GetPool<GunHolderComp>();
    auto& fractions = _world->GetPool<FractionComp>();
    auto& forced = _world->GetPool<ForceAttackComp>();
    auto& players = _world->GetPool<PlayerComp>();
    for (Entity e : *_holders) {
        AttackTargetsComp& list = lists.Get(e);
        if (!list.HasTarget) continue;
        // Each dead candidate is tried against the list whether or not it was on it; RemoveTarget
        // just returns false when it was not.
        for (Entity gone : *_dead) {
            RemoveTarget(*_world, list, gone);
            HideMarks(*_world, gone, false);
        }
        for (Entity gone : *_burning) {
            RemoveTarget(*_world, list, gone);
            HideMarks(*_world, gone, false);
        }
        Entity chosen = 0;
        const bool chosenAlive = _world->Unpack(list.Entity, chosen);
        if (leftBattle) {
            list.Targets.clear();
            if (chosenAlive) HideMarks(*_world, chosen, false);
        }
        if (!chosenAlive || !fractions.Has(chosen)) continue;
        const GunHolderComp& holder = holders.Get(e);
        const bool hostile =
            holder.autoAttackFractions && Contains(*holder.autoAttackFractions, fractions.Get(chosen).fraction);
        // A forced target needs both conditions: with a fraction outside autoAttackFractions it
        // stays on the player's list, but the same candidate is taken off an NPC's list.
        if (!hostile && !(players.Has(e) && forced.Has(chosen))) {
            RemoveTarget(*_world, list, chosen);
            HideMarks(*_world, chosen, false);
        }
    }

    // The whole component goes, not just its candidates, so a dead holder also drops out of the
    // filters that require a list.
    for (Entity e : *_deadHolders) lists.Del(e);
}

} // namespace Kestrine
