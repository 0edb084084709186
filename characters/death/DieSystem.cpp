/*
 * Completes a requested death in one pass: Run plays the entity's die actions, adds follow-up
 * requests for cars and followers, then swaps DieComp for DeadComp. Entities that already have
 * DeadComp are left out, so the actions do not run twice for one death.
 */
#include "characters/death/DieSystem.h"

#include "characters/death/DeathComps.h"
#include "characters/shared/CharacterComps.h"
#include "characters/shared/CombatComps.h"
#include "host/scene/SceneObject.h"

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

void DieSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _dying = &systems.GetFilter<Inc<DieComp>, Exc<DeadComp>>();
}

void DieSystem::Run(Host::Ecs::Systems&) {
    auto& actions = _world->GetPool<DieActionsComp>();
    auto& cars = _world->GetPool<CarComp>();
    auto& wrecks = _world->GetPool<DeadCarVfxComp>();
    auto& follows = _world->GetPool<AgentFollowComp>();
    auto& stops = _world->GetPool<AgentStopFollowComp>();
    auto& dead = _world->GetPool<DeadComp>();
    auto& dies = _world->GetPool<DieComp>();
    for (Entity e : *_dying) {
        if (actions.Has(e)) {
            // A copy: a callback may change the entity's components.
            const DieActionsComp die = actions.Get(e);
            // The callbacks run before the lists, so where both touch the same object the lists
            // have the last word.
            Host::InvokeActions(die.onDie);
            for (const Host::ObjectHandle& object : die.toDeactivate)
                if (Host::SceneObject* o = object.Get()) o->SetActive(false);
            for (const Host::ObjectHandle& object : die.toActivate)
                if (Host::SceneObject* o = object.Get()) o->SetActive(true);
            for (const auto& behaviour : die.toDisable)
                if (Host::Behaviour* b = behaviour.Get()) b->SetEnabled(false);
            for (const auto& behaviour : die.toEnable)
                if (Host::Behaviour* b = behaviour.Get()) b->SetEnabled(true);
            // A callback may have destroyed the entity, and components must not be added to a dead
            // id.
            if (!_world->IsEntityAlive(e)) continue;
        }
        if (cars.Has(e) && !wrecks.Has(e)) wrecks.Add(e);
        if (follows.Has(e) && !stops.Has(e)) stops.Add(e);
        // DeadComp is added without a check because the filter admits only entities that lack it.
        dead.Add(e);
        dies.Del(e);
    }
}

} // namespace Kestrine
