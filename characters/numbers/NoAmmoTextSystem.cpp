/*
 * While a NoAmmoEvent is raised, requests a text object at the player's position and has it follow
 * him. One new entity carries both the spawn request and the follow settings.
 */
#include "characters/numbers/NoAmmoTextSystem.h"

#include "characters/player/PlayerComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/config/GameConfig.h"
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "core/spawn/SpawnComps.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/content/Resources.h"
#include "host/scene/SceneObject.h"

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Inc;

void NoAmmoTextSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _players = &systems.GetFilter<Inc<PlayerComp, GameObjectComp>>();
    _config = &systems.Get<GameConfig>();
    _bus = systems.TryGet<EventBus>();
    _resources = systems.TryGet<Host::Resources>();
}

// The event is ended by the shooting that raised it; this only looks.
void NoAmmoTextSystem::Run(Host::Ecs::Systems&) {
    // The bus and the resources are optional. The event is tested before the template is loaded,
    // so frames without it end here.
    if (!_bus || !_bus->HasEventSingleton<NoAmmoEvent>() || !_resources) return;
    if (_config->noAmmoTextPrefab.path.empty()) return;
    const Host::ObjectHandle prefab = _resources->LoadTemplate(_config->noAmmoTextPrefab.path);
    if (!prefab.IsAlive()) return;
    auto& objects = _world->GetPool<GameObjectComp>();
    for (Entity player : *_players) {
        Host::SceneObject* object = objects.Get(player).Transform.Get();
        if (!object) continue;
        const Entity text = _world->NewEntity();
        SpawnPrefabComp& spawn = _world->GetPool<SpawnPrefabComp>().Add(text);
        spawn.Prefab = prefab;
        spawn.Position = object->GetTransform().Position();
        // The request names its own entity for reuse, so the spawned object is bound to the entity
        // that also holds CopyTransformComp. On separate entities the follow settings would not
        // belong to the text.
        spawn.Entity = text;
        spawn.ReuseEntity = true;
        CopyTransformComp& follow = _world->GetPool<CopyTransformComp>().Add(text);
        follow.Transform = object->Handle();
        follow.CopyPosition = true;
        // The text moves with the player but does not turn with him.
        follow.CopyRotation = false;
    }
}

} // namespace Kestrine
