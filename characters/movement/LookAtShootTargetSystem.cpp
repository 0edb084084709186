/*
 * For each awake, living holder with a chosen target, takes both positions and sets the holder's
 * rotation along the line between them. The turn is immediate, and the target itself is only read.
 */
#include "characters/movement/LookAtShootTargetSystem.h"

#include "characters/shared/CharacterComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/spawn/SpawnComps.h"
#include "host/scene/SceneObject.h"

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

void LookAtShootTargetSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _holders = &systems.GetFilter<Inc<GameObjectComp, AttackTargetsComp>, Exc<SleepComp, DeadComp>>();
}

void LookAtShootTargetSystem::Run(Host::Ecs::Systems& systems) {
    auto& objects = _world->GetPool<GameObjectComp>();
    auto& targets = _world->GetPool<AttackTargetsComp>();
    for (Entity holder : *_holders) {
        const AttackTargetsComp& attack = targets.Get(holder);
        Entity target = 0;
        // The stored target is a packed reference, so it must unpack before it can be used as a
        // pool key, and it must have a scene object to give a position.
        if (!attack.HasTarget || !_world->Unpack(attack.Entity, target) || !objects.Has(target)) continue;
        Host::SceneObject* self = objects.Get(holder).Transform.Get();
        const Host::SceneObject* other = objects.Get(target).Transform.Get();
        if (!self || !other) continue;
        const Host::Vector3 from = self->GetTransform().Position(), to = other->GetTransform().Position();
        // Dropping the height keeps the holder upright: from (1, 0, 1) to (4, 5, 5) gives (3, 0,
        // 4). A target straight above leaves no direction, and the rotation stays.
        const Host::Vector3 flat(to.x - from.x, 0.0f, to.z - from.z);
        if (Host::SqrMagnitude(flat) > 0.0f) self->GetTransform().SetRotation(Host::LookRotation(flat));
    }
}

} // namespace Kestrine
