/*
 * Finds the people within a command's radius by a physics overlap on the NPC layer and gives those
 * who pass a random roll an AddPanicComp. Each command is used up in the Run that meets it,
 * whether or not anyone was found.
 */
#include "characters/panic/ProcessPanicCommandsSystem.h"

#include "characters/shared/CharacterComps.h"
#include "characters/shared/CombatComps.h"
#include "core/bridge/ColliderMonoEntity.h"
#include "core/data/PlayerComp.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/physics/PhysicsScene.h"
#include "host/random/IRandom.h"
#include "host/scene/SceneObject.h"

#include <span>

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Inc;

void ProcessPanicCommandsSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _commands = &systems.GetFilter<Inc<PanicCommandComp>>();
    _physics = systems.TryGet<Host::PhysicsScene>();
    _random = &systems.Get<Host::IRandom>();
    if (_physics) _npcMask = _physics->World().Layers().GetMask({"NPC"});
}

void ProcessPanicCommandsSystem::Run(Host::Ecs::Systems&) {
    auto& commands = _world->GetPool<PanicCommandComp>();
    auto& humans = _world->GetPool<HumanComp>();
    auto& players = _world->GetPool<PlayerComp>();
    auto& police = _world->GetPool<PoliceUnitComp>();
    auto& requests = _world->GetPool<AddPanicComp>();
    for (Entity e : *_commands) {
        // Copied, because the command is deleted before its values are used.
        const PanicCommandComp command = commands.Get(e);
        commands.Del(e);
        if (!_physics) continue;
        // The results go into the fixed array _found, so one command reaches at most kMaxColliders
        // colliders, however crowded the place is.
        const int count = _physics->World().OverlapSphereNonAlloc(command.Position, command.Radius, _found, _npcMask);
        for (Host::ColliderId id : std::span(_found).first(static_cast<size_t>(count))) {
            Host::SceneObject* object = _physics->GetColliderObject(id);
            const ColliderMonoEntity* link = object ? object->GetBehaviour<ColliderMonoEntity>() : nullptr;
            if (!link || !MonoEntityExtensions::IsValid(link->monoEntity)) continue;
            const Entity person = link->monoEntity.Get()->Entity();
            // The alive test comes first, as the pools may only be asked about a living entity.
            // The last test keeps a person with several colliders, or caught by two commands, from
            // getting a second request.
            if (!_world->IsEntityAlive(person) || !humans.Has(person) || players.Has(person) || police.Has(person) ||
                requests.Has(person))
                continue;
            // A panicProbability of 0 never passes, since the comparison is strict and rolls are
            // not negative.
            if (humans.Get(person).panicProbability > _random->Value()) requests.Add(person);
        }
    }
}

} // namespace Kestrine
