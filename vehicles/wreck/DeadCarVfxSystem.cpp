/*
 * Takes a wrecked car from its explosion to the request to unload it. Run visits the entities that
 * carry DeadCarVfxComp and keeps its place in that component: the first visit sets the delay and
 * explodes the car, later visits count down, and the last one starts Disappear and removes the
 * component. From then on the routine works without the filter, so it looks the entity up again
 * after each wait. Init has to run first, since it fills the pointers that Run and Explode use
 * unchecked.
 */
#include "vehicles/wreck/DeadCarVfxSystem.h"

#include "characters/explosions/ExplosionComps.h"
#include "characters/shared/CharacterComps.h"
#include "characters/shared/CombatComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/config/GameConfig.h"
#include "core/data/CarComp.h"
#include "core/data/HealthComp.h"
#include "core/runner/ServiceLocator.h"
#include "core/utils/CoroutineManager.h"
#include "host/camera/ImpulseSource.h"
#include "host/content/Resources.h"
#include "host/physics/Rigidbody.h"
#include "host/render/MeshRenderer.h"
#include "host/scene/SceneObject.h"
#include "host/tasks/Routine.h"
#include "host/time/Time.h"
#include "vehicles/car/PlayerCar.h"
#include "vehicles/car/TrafficHandover.h"
#include "vehicles/offsight/OffSightComps.h"

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Inc;

// GameConfig and the traffic control fall back to a default here, which is why the other methods
// use both without a null check.
void DeadCarVfxSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _wrecks = &systems.GetFilter<Inc<DeadCarVfxComp, CarComp, GameObjectComp>>();
    _config = systems.TryGet<GameConfig>();
    if (!_config) _config = &DefaultGameConfig();
    _time = &systems.Get<Host::Time>();
    _traffic = systems.TryGet<Host::TrafficControl>();
    if (!_traffic) _traffic = &_stillTraffic;
    // The burnt look, made once; an unset or unreadable asset leaves the
    // body as it is (the resources log a bad path).
    if (auto* resources = systems.TryGet<Host::Resources>(); resources && _config->carDestroyedMaterial.IsSet())
        if (auto settings = resources->LoadConfig<Host::MaterialSettings>(_config->carDestroyedMaterial.path))
            _destroyedMaterial = settings->Make();
}

namespace {

void SetActive(const Host::ObjectHandle& handle, bool active) {
    if (Host::SceneObject* object = handle.Get()) object->SetActive(active);
}

// A dead handle counts as inactive, so a car without an explosion object still goes through
// Explode.
bool IsActive(const Host::ObjectHandle& handle) {
    const Host::SceneObject* object = handle.Get();
    return object && object->ActiveSelf();
}

// Still the car the routine started on: the same live entity in a live
// world, and its object not destroyed (nor about to be).
bool SameCar(const Host::Ecs::PackedEntityWithWorld& car, const GameObjectComp& object, Host::Ecs::World*& world,
             Entity& e) {
    // Unpack has to come first: it fills world, which the next test dereferences.
    const Host::SceneObject* carObject = object.GameObject.Get();
    return car.Unpack(world, e) && world->IsAlive() && carObject && !carObject->IsPendingDestroy();
}

} // namespace

// Run calls this once it has found a live object for e in the same pass; the unchecked dereference
// of GameObject below relies on that.
void DeadCarVfxSystem::Explode(Entity e, CarComp& car) {
    SetActive(car.explosion, true);
    if (Host::ImpulseSource* impulse = car.impulseSource.Get()) impulse->GenerateImpulse();

    const Host::SceneObject& object = *_world->GetPool<GameObjectComp>().Get(e).GameObject.Get();
    // The blast sits on an entity of its own, so removing the wreck's components does not take it
    // away.
    ExplosionComp& blast = _world->GetPool<ExplosionComp>().Add(_world->NewEntity());
    blast.Position = car.car ? car.car->Object().GetTransform().Position() : object.GetTransform().Position();
    blast.Radius = _config->carExplosionRadius;
    blast.Impulse = _config->carExplosionImpulse;
    blast.Damage = _config->carExplosionDamage;

    SetActive(car.smoke, false);
    if (_destroyedMaterial)
        for (const auto& handle : car.bodyMeshRenderers)
            if (Host::MeshRenderer* renderer = handle.Get()) renderer->SetSharedMaterial(_destroyedMaterial);

    TakeFromTraffic(car, *_traffic);

    if (auto& dropped = _world->GetPool<DroppedCarComp>(); !dropped.Has(e)) dropped.Add(e);
}

void DeadCarVfxSystem::Run(Host::Ecs::Systems&) {
    auto& wrecks = _world->GetPool<DeadCarVfxComp>();
    auto& cars = _world->GetPool<CarComp>();
    auto& objects = _world->GetPool<GameObjectComp>();
    for (Entity e : *_wrecks) {
        const Host::SceneObject* object = objects.Get(e).GameObject.Get();
        // A missing or switched-off object ends the sequence at once: this visit neither explodes
        // the car nor starts the disappearance.
        if (!object || !object->ActiveInHierarchy()) {
            wrecks.Del(e);
            continue;
        }
        DeadCarVfxComp& wreck = wrecks.Get(e);
        // The visit that sets the delay does not count it down. With a delay of 3 and frames of 1
        // second, the next visits leave 2, 1 and 0, so the disappearance starts on the fourth.
        if (!wreck.Started) {
            wreck.Delay = _config->carExplodedVfxDelay;
            wreck.Started = true;
            // An explosion object that is already active skips the blast, but the countdown still
            // runs.
            if (!IsActive(cars.Get(e).explosion)) Explode(e, cars.Get(e));
            continue;
        }
        wreck.Delay -= _time->DeltaTime();
        if (wreck.Delay > 0) continue;
        Host::Scene& scene = object->GetScene();
        // The routine gets its own copies of both components, so it holds no reference into the
        // pools while it waits.
        CoroutineManager::Start(scene, Disappear(_world->PackEntityWithWorld(e), cars.Get(e), objects.Get(e)));
        // Without this the next frame would find the delay still at or below zero and start a
        // second routine.
        wrecks.Del(e);
    }
}

Host::Routine DeadCarVfxSystem::Disappear(Host::Ecs::PackedEntityWithWorld car, CarComp carComp,
                                          GameObjectComp object) {
    SetActive(carComp.disappearVfx, true);

    // The effect gets one frame on screen before the car beneath it is hidden.
    co_await Host::NextFrame{};
    Host::Ecs::World* world = nullptr;
    Entity e = 0;
    if (!SameCar(car, object, world, e)) co_return;
    SetActive(carComp.explosion, false);
    SetActive(carComp.carHolder, false);
    // A kinematic body no longer answers to forces, so the hidden wreck stays put during the wait.
    if (auto* body = object.GameObject->GetBehaviourInChildren<Host::Rigidbody>()) body->SetKinematic(true);

    co_await Host::Seconds{DisappearTime};
    if (!SameCar(car, object, world, e)) co_return;
    if (auto& healths = world->GetPool<HealthComp>(); healths.Has(e)) {
        HealthComp& health = healths.Get(e);
        health.health = health.maxHealth;
    }
    if (auto& objects = world->GetPool<GameObjectComp>(); objects.Has(e))
        if (Host::SceneObject* carObject = objects.Get(e).GameObject.Get())
            if (auto* body = carObject->GetBehaviour<Host::Rigidbody>()) body->SetKinematic(false);
    if (auto& unload = world->GetPool<UnloadComp>(); !unload.Has(e)) unload.Add(e);
    // Drops a wreck component added during the wait, so the sequence does not begin again on a car
    // that is about to be unloaded.
    if (auto& wrecks = world->GetPool<DeadCarVfxComp>(); wrecks.Has(e)) wrecks.Del(e);
}

} // namespace Kestrine
