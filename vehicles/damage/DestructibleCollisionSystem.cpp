/*
 * Turns collisions into voxel damage requests for props with DestructibleComp. Run checks the
 * sender first, then the prop, and puts an ApplyDestructionComp on the prop with the first contact
 * point and a radius from the impact speed. Carrying out the request is left to whatever reads it.
 */
#include "vehicles/damage/DestructibleCollisionSystem.h"

#include "characters/shared/CharacterComps.h"
#include "core/config/GameConfig.h"
#include "core/data/ApplyDestructionComp.h"
#include "core/data/DestructibleComp.h"
#include "core/data/PlayerComp.h"
#include "core/physics/EcsPhysicsExtensions.h"
#include "core/physics/PhysicsEventComps.h"

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Inc;

void DestructibleCollisionSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _collisions = &systems.GetFilter<Inc<OnCollisionEnterEvent>>();
    _config = systems.TryGet<GameConfig>();
    if (!_config) _config = &DefaultGameConfig();
}

void DestructibleCollisionSystem::Run(Host::Ecs::Systems&) {
    auto& events = _world->GetPool<OnCollisionEnterEvent>();
    auto& destructs = _world->GetPool<CanDestructComp>();
    auto& requests = _world->GetPool<ApplyDestructionComp>();
    auto& destructibles = _world->GetPool<DestructibleComp>();
    auto& players = _world->GetPool<PlayerComp>();
    for (Entity ev : *_collisions) {
        const OnCollisionEnterEvent& event = events.Get(ev);
        if (!EcsPhysicsExtensions::IsValid(event) || event.Collision.contacts.empty()) continue;
        const Entity sender = event.SenderMonoEntity.Get()->Entity();
        const Entity other = event.ColliderMonoEntity.Get()->Entity();
        // A sender that already has a damage request of its own breaks nothing while that request
        // is there.
        if (!destructs.Has(sender) || requests.Has(sender) || !destructibles.Has(other)) continue;
        const bool byPlayer = players.Has(sender);
        if (byPlayer && !destructibles.Get(other).playerInteractable) continue;
        // The first accepted hit decides point and radius; further hits on the same prop are
        // dropped while its request is pending, however hard.
        if (requests.Has(other)) continue;
        ApplyDestructionComp& request = requests.Add(other);
        request.point = event.Collision.contacts[0].point;
        request.radius = _config->carRelativeVelocityDestructionRadius(glm::length(event.Collision.relativeVelocity));
        request.skipVfx = byPlayer;
    }
}

} // namespace Kestrine
