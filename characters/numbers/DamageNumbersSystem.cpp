/*
 * Turns damage requests into floating numbers and fills in the values of number objects whose view
 * has arrived. DamageNumbersSystem does both, VfxNumbersSystem only the second. They share the
 * pending filter, and a value is removed once handled, so whichever runs first after the view
 * appears deals with it.
 */
#include "characters/numbers/DamageNumbersSystem.h"

#include "characters/numbers/NumberComps.h"
#include "characters/numbers/ShowNumber.h"
#include "characters/player/PlayerComps.h"
#include "characters/shared/CombatComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/config/GameConfig.h"
#include "host/content/Resources.h"
#include "host/scene/SceneObject.h"

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

void DamageNumbersSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    // Requests on the player are left out here, so this system neither shows nor removes them.
    _requests = &systems.GetFilter<Inc<DamageNumberSpawnComp, GameObjectComp>, Exc<PlayerComp>>();
    _pending = &systems.GetFilter<Inc<VfxNumberComp, NumberViewComp>>();
    _config = &systems.Get<GameConfig>();
    _resources = systems.TryGet<Host::Resources>();
}

void DamageNumbersSystem::Run(Host::Ecs::Systems&) {
    auto& requests = _world->GetPool<DamageNumberSpawnComp>();
    auto& objects = _world->GetPool<GameObjectComp>();
    for (Entity e : *_requests) {
        if (Host::SceneObject* object = objects.Get(e).Transform.Get())
            ShowNumber(*_world, _resources, _config->damageNumberPrefab.path, requests.Get(e).Damage,
                       object->GetTransform().Position());
        // Removed also when the character's object is gone; that damage is then not shown.
        requests.Del(e);
    }
    ShowPendingNumbers(*_world, *_pending);
}

void VfxNumbersSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _pending = &systems.GetFilter<Inc<VfxNumberComp, NumberViewComp>>();
}

void VfxNumbersSystem::Run(Host::Ecs::Systems&) { ShowPendingNumbers(*_world, *_pending); }

} // namespace Kestrine
