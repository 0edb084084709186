/*
 * Switches marked objects on or off by their distance to the player's position, read once per run.
 * An entity must keep its components while its object is off, because this same loop switches it
 * back on.
 */
#include "vehicles/optimization/DisableByDistanceSystem.h"

#include "core/bridge/EntityObjectComps.h"
#include "core/config/GameConfig.h"
#include "core/data/PlayerComp.h"
#include "host/scene/SceneObject.h"
#include "vehicles/offsight/OffSightComps.h"

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Inc;

void DisableByDistanceSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _marked = &systems.GetFilter<Inc<DisableByDistanceComp, GameObjectComp>>();
    _players = &systems.GetFilter<Inc<PlayerComp, GameObjectComp>>();
    _config = &systems.Get<GameConfig>();
}

void DisableByDistanceSystem::Run(Host::Ecs::Systems&) {
    auto& objects = _world->GetPool<GameObjectComp>();
    const Host::SceneObject* player = nullptr;
    // With several players, the last one that has an object counts.
    for (Entity e : *_players)
        if (const Host::SceneObject* o = objects.Get(e).GameObject.Get()) player = o;
    if (!player) return;
    const Host::Vector3 at = player->GetTransform().Position();
    for (Entity e : *_marked) {
        Host::SceneObject* object = objects.Get(e).GameObject.Get();
        if (!object) continue;
        const bool near = Host::Distance(object->GetTransform().Position(), at) < _config->optimizeDistance;
        // Calls SetActive only on a change, so objects that stay on one side are not touched.
        if (object->ActiveSelf() != near) object->SetActive(near);
    }
}

} // namespace Kestrine
