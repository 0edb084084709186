/*
 * Turns a spawn request into a scene object bound to an entity. Spawn checks the world and the
 * template, obtains a copy from the pool or the scene, binds it and then activates it. The factory
 * does not own its world: it watches the world's alive token, and FindPrefabFactory binds it again
 * when that world is gone.
 */
#include "core/spawn/PrefabFactory.h"

#include "core/config/SceneConfig.h"
#include "core/pooling/PoolingSystem.h"
#include "host/ecs/Systems.h"

#include <stdexcept>

namespace Kestrine {

void PrefabFactory::SetWorld(Host::Ecs::World* world) {
    _world = world;
    _worldAlive = world ? world->GetAliveToken() : std::weak_ptr<const bool>{};
}

bool PrefabFactory::HasWorld() const {
    // An expired token and a token that reads false both count as no world, so the raw pointer is
    // not used after the world ends.
    auto alive = _worldAlive.lock();
    return _world != nullptr && alive && *alive;
}

PrefabFactory::Result PrefabFactory::Spawn(const SpawnPrefabComp& request) {
    if (!HasWorld()) throw std::logic_error("PrefabFactory: no entity world");
    Host::SceneObject* prefab = request.Prefab.Get();
    if (prefab == nullptr) throw std::logic_error("PrefabFactory: the spawn request names no live template");
    MonoEntity* prefabMono = prefab->GetBehaviour<MonoEntity>();
    if (prefabMono == nullptr)
        throw std::logic_error("PrefabFactory: template " + prefab->Name() + " has no MonoEntity");

    // The copy is made inactive, so it is bound before its own start-up runs.
    const bool wasActive = prefab->ActiveSelf();
    prefab->SetActive(false);
    MonoEntity* mono = nullptr;
    if (request.UsePooling) {
        mono = PoolingSystem::Pool(*prefabMono, request.Position, request.Rotation);
        // Pool is given no parent, unlike Instantiate below, so a pooled copy is moved under the
        // factory here.
        if (mono != nullptr) mono->Object().SetParent(&Object(), true);
    } else {
        Host::SceneObject& copy = GetScene().Instantiate(*prefab, request.Position, request.Rotation, &Object());
        mono = copy.GetBehaviour<MonoEntity>();
    }
    // Restored before the null check, so a failed copy does not leave the template inactive.
    prefab->SetActive(wasActive);
    if (mono == nullptr) throw std::logic_error("PrefabFactory: no copy of " + prefab->Name());

    Result result;
    // The flag decides, not the id: Entity is 0 by default and is ignored unless ReuseEntity is
    // set.
    result.Entity = request.ReuseEntity ? request.Entity : _world->NewEntity();
    result.Object = &mono->Object();
    result.Mono = mono;
    mono->Make(*_world, result.Entity);
    result.Object->SetActive(true);
    return result;
}

PrefabFactory* FindPrefabFactory(Host::Ecs::Systems& systems) {
    PrefabFactory* factory = systems.TryGet<PrefabFactory>();
    if (factory == nullptr)
        if (auto* sceneConfig = systems.TryGet<SceneConfig>())
            factory = dynamic_cast<PrefabFactory*>(sceneConfig->prefabFactory.Get());
    if (factory != nullptr && !factory->HasWorld()) factory->SetWorld(&systems.GetWorld());
    return factory;
}

} // namespace Kestrine
