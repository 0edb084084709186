/*
 * Carries entities from spawn request to deletion by adding and removing components. SleepSystem
 * and LifetimeSystem count time down; the first frees waiting requests for SpawnSystem, the second
 * marks entities with DestroyComp. DestroyOnDeleteSystem adds the same mark to entities whose
 * partner is gone. DestroySystem acts on the marks: it releases the scene object, deletes the
 * entity and tells the end handlers. The systems share no fields, so their order in the group
 * decides whether a mark is served in the same run or the next.
 */
#include "core/spawn/SpawnSystems.h"

#include "core/bridge/EntityObjectComps.h"
#include "core/config/GameConfig.h"
#include "core/pooling/PoolingSystem.h"
#include "core/spawn/PrefabFactory.h"
#include "host/content/Resources.h"
#include "host/log/Log.h"
#include "host/time/Time.h"

#include <exception>
#include <string>

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

// ---- SpawnSystem ----

void SpawnSystem::Init(Host::Ecs::Systems& systems) {
    // A request that also has SleepComp stays out of this filter until SleepSystem removes that
    // component, which delays the spawn.
    _requests = &systems.GetFilter<Inc<SpawnPrefabComp>, Exc<SleepComp>>();
}

void SpawnSystem::Run(Host::Ecs::Systems& systems) {
    if (_requests->GetEntitiesCount() == 0) return;
    PrefabFactory* factory = FindPrefabFactory(systems);
    if (factory == nullptr) {
        // Logged once, not every frame. The requests stay in place and are tried again on the next
        // run.
        if (!_warnedNoFactory) Host::Log::Error("SpawnSystem: no PrefabFactory; spawn requests wait");
        _warnedNoFactory = true;
        return;
    }
    auto& world = systems.GetWorld();
    auto& requests = systems.GetPool<SpawnPrefabComp>();
    auto& links = systems.GetPool<GameObjectComp>();
    for (Entity r : *_requests) {
        // A copy, because it is read again after Spawn, which may create an entity and change
        // components.
        const SpawnPrefabComp request = requests.Get(r);
        PrefabFactory::Result made;
        try {
            made = factory->Spawn(request);
        } catch (const std::exception& error) {
            // A bad request must not hold up the ones after it: it is dropped.
            Host::Log::Error("SpawnSystem: spawn request on entity " + std::to_string(r) + " dropped: " + error.what());
            // This removes the request component, not the entity; without it the same bad request
            // would fail again on each run. The entity is tested first, as it may have ended
            // during the attempt.
            if (world.IsEntityAlive(r)) requests.Del(r);
            continue;
        }
        const Host::ComponentHandle<MonoEntity> mono = HandleOf(*made.Mono);
        // An entity without a link gets one for the new copy. With a link there are three cases:
        // its object is gone and the copy replaces it, another live object keeps its place and the
        // copy is released, or the link already names this copy and nothing more is needed.
        if (!links.Has(made.Entity)) {
            auto& link = links.Add(made.Entity);
            link.GameObject = link.Transform = made.Object->Handle();
            link.MonoEntity = mono;
            link.UsePooling = request.UsePooling;
        } else {
            auto& link = links.Get(made.Entity);
            link.UsePooling = request.UsePooling;
            Host::SceneObject* current = link.GameObject.Get();
            if (current == nullptr || current->IsPendingDestroy()) {
                // The entity's object is gone: the new copy takes its place.
                link.GameObject = link.Transform = made.Object->Handle();
                link.MonoEntity = mono;
            } else if (current != made.Object) {
                // The entity keeps its object; the new copy would belong to
                // nothing, so it is given back at once.
                Host::Log::Warning("SpawnSystem: entity " + std::to_string(made.Entity) + " already stands for " +
                                   current->Name() + "; the new copy of " + made.Object->Name() + " is released");
                made.Mono->Destroyed();
                // The copy goes back the way it came: to the pool if it was pooled, otherwise it
                // is destroyed in its scene.
                if (request.UsePooling)
                    PoolingSystem::Push(*made.Mono);
                else
                    made.Object->GetScene().Destroy(*made.Object);
            }
        }
        // Removing the component marks the request as served; left in place, it would spawn
        // another copy on the next run.
        if (world.IsEntityAlive(r)) requests.Del(r);
    }
}

// ---- SleepSystem ----

void SleepSystem::Init(Host::Ecs::Systems& systems) {
    _sleeping = &systems.GetFilter<Inc<SleepComp>>();
    _time = &systems.Get<Host::Time>();
}

void SleepSystem::Run(Host::Ecs::Systems& systems) {
    auto& sleeps = systems.GetPool<SleepComp>();
    const float delta = _time->DeltaTime();
    for (Entity e : *_sleeping) {
        // A reference, so the countdown is stored in the component. With Time 0.05 and frames of
        // 0.02 it goes to 0.03, 0.01 and -0.01, and the mark is removed on the third run.
        float& left = sleeps.Get(e).Time;
        left -= delta;
        if (left <= 0) sleeps.Del(e);
    }
}

// ---- LifetimeSystem ----

void LifetimeSystem::Init(Host::Ecs::Systems& systems) {
    _lifetimes = &systems.GetFilter<Inc<LifetimeComp>>();
    _time = &systems.Get<Host::Time>();
}

void LifetimeSystem::Run(Host::Ecs::Systems& systems) {
    auto& lifetimes = systems.GetPool<LifetimeComp>();
    auto& destroys = systems.GetPool<DestroyComp>();
    const float delta = _time->DeltaTime();
    for (Entity e : *_lifetimes) {
        float& left = lifetimes.Get(e).lifetime;
        left -= delta;
        // LifetimeComp stays on the entity and keeps falling below zero, so the test prevents a
        // second Add. It also leaves an earlier delayed request as it was. The added DestroyComp
        // has Delayed false, so DestroySystem ends the entity without waiting.
        if (left <= 0 && !destroys.Has(e)) destroys.Add(e);
    }
}

// ---- DestroyOnDeleteSystem ----

void DestroyOnDeleteSystem::Init(Host::Ecs::Systems& systems) {
    _dependents = &systems.GetFilter<Inc<DestroyOnDeleteComp>>();
}

void DestroyOnDeleteSystem::Run(Host::Ecs::Systems& systems) {
    auto& world = systems.GetWorld();
    auto& dependencies = systems.GetPool<DestroyOnDeleteComp>();
    auto& destroys = systems.GetPool<DestroyComp>();
    for (Entity d : *_dependents) {
        Entity other = 0;
        // Unpacking succeeds while the other entity lives, and then there is nothing to do. In a
        // chain of dependents, each one is marked after the one it depends on has been deleted.
        if (world.Unpack(dependencies.Get(d).Entity, other)) continue;
        if (!destroys.Has(d)) destroys.Add(d);
    }
}

// ---- DestroySystem ----

void DestroySystem::Init(Host::Ecs::Systems& systems) {
    _ending = &systems.GetFilter<Inc<DestroyComp>>();
    _time = &systems.Get<Host::Time>();
}

void DestroySystem::Run(Host::Ecs::Systems& systems) {
    auto& world = systems.GetWorld();
    auto& destroys = systems.GetPool<DestroyComp>();
    auto& links = systems.GetPool<GameObjectComp>();
    const float delta = _time->DeltaTime();
    for (Entity e : *_ending) {
        DestroyComp& request = destroys.Get(e);
        // Time counts only when Delayed is set. With Time 0.5 and frames of 0.2 it goes to 0.3,
        // 0.1 and -0.1, so the entity ends on the third run.
        if (request.Delayed) {
            request.Time -= delta;
            if (request.Time > 0) continue;
        }
        // Deleting child entities below may recycle ids: E is followed packed.
        const Host::Ecs::PackedEntity ended = world.PackEntity(e);
        if (links.Has(e)) {
            // A copy, since the deletions below can change the pool that holds the link.
            const GameObjectComp link = links.Get(e);
            MonoEntity* mono = link.MonoEntity.Get();
            Host::SceneObject* object = link.GameObject.Get();
            if (mono != nullptr) mono->Destroyed();
            if (object != nullptr && !object->IsPendingDestroy()) {
                if (link.UsePooling) {
                    // A pooled object outlives its entity, so the entities bound to behaviours in
                    // its hierarchy are deleted here before it is pushed back.
                    for (MonoEntity* inHierarchy : object->GetBehavioursInChildren<MonoEntity>(false))
                        inHierarchy->DeleteEntity();
                    if (mono != nullptr) PoolingSystem::Push(*mono);
                } else {
                    object->GetScene().Destroy(*object);
                }
            }
        }
        Entity stillThere = 0;
        // The entity may already have been deleted through its own hierarchy above. Unpacking then
        // fails, and a new entity that took over the id is left alone.
        if (world.Unpack(ended, stillThere)) world.DelEntity(stillThere);
        // The handlers run after the deletion, so the packed entity serves them to recognise what
        // ended, not to reach its components.
        for (const EcsEntityEndHandler& handler : _endHandlers) handler(world, ended);
    }
}

// ---- CreateWorldSystem ----

void CreateWorldSystem::Init(Host::Ecs::Systems& systems) {
    const GameConfig& config = systems.Get<GameConfig>();
    if (!config.worldPrefab.IsSet()) {
        Host::Log::Error("CreateWorldSystem: the game configuration names no worldPrefab; no world is spawned");
        return;
    }
    auto* resources = systems.TryGet<Host::Resources>();
    // Missing resources give an empty handle, so that case ends in the same error as a template
    // that did not load.
    const Host::ObjectHandle prefab =
        resources ? resources->LoadTemplate(config.worldPrefab.path) : Host::ObjectHandle();
    // A request without a template would stop the spawning: none is made.
    if (!prefab.IsAlive()) {
        Host::Log::Error("CreateWorldSystem: world template " + config.worldPrefab.path +
                         " not loaded; no world is spawned");
        return;
    }
    auto& world = systems.GetWorld();
    // The other fields keep their defaults: zero position, identity rotation, a new entity and no
    // pooling. SpawnSystem makes the copy when it next runs.
    world.GetPool<SpawnPrefabComp>().Add(world.NewEntity()).Prefab = prefab;
}

} // namespace Kestrine
