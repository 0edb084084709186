#include "vehicles/offsight/UnloadSystem.h"

#include "characters/shared/CharacterComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/config/GameConfig.h"
#include "core/data/DestructibleVoxels.h"
#include "core/data/HealthComp.h"
#include "core/spawn/SpawnComps.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/content/Resources.h"
#include "host/render/MeshRenderer.h"
#include "host/scene/SceneObject.h"
#include "host/traffic/TrafficControl.h"
#include "host/traffic/TrafficVehicle.h"
#include "vehicles/car/CarLinks.h"
#include "vehicles/car/PlayerCar.h"
#include "vehicles/offsight/OffSightComps.h"
#include "vehicles/police/PoliceComps.h"

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

namespace {

void SetActive(const Host::ObjectHandle& handle, bool active) {
    if (Host::SceneObject* object = handle.Get()) object->SetActive(active);
}

} // namespace

void UnloadSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _traffic = systems.TryGet<Host::TrafficControl>();
    _cars = &systems.GetFilter<Inc<CarComp, UnloadComp>>();
    _people = &systems.GetFilter<Inc<HumanComp, UnloadComp>, Exc<DestroyComp>>();
    // An unset or unreadable asset leaves the body as it is (the resources
    // log a bad path).
    const GameConfig* config = systems.TryGet<GameConfig>();
    if (auto* resources = systems.TryGet<Host::Resources>(); resources && config && config->carMaterial.IsSet())
        if (auto settings = resources->LoadConfig<Host::MaterialSettings>(config->carMaterial.path))
            _carMaterial = settings->Make();
}

void UnloadSystem::Run(Host::Ecs::Systems&) {
    auto& cars = _world->GetPool<CarComp>();
    auto& unload = _world->GetPool<UnloadComp>();
    auto& destroy = _world->GetPool<DestroyComp>();
    for (Entity e : *_cars) {
        Host::TrafficVehicle* vehicle = cars.Get(e).trafficCar.Get();
        if (!vehicle) {
            // Out of traffic for good: nothing to hand back.
            if (!destroy.Has(e)) destroy.Add(e);
            unload.Del(e);
            continue;
        }
        // Already put away (pooled): reset once it is back.
        if (!vehicle->Object().ActiveInHierarchy()) continue;
        Reset(e);
        unload.Del(e);
    }
    for (Entity e : *_people) {
        destroy.Add(e);
        unload.Del(e);
    }
}

void UnloadSystem::Reset(Entity e) {
    CarComp& car = _world->GetPool<CarComp>().Get(e);
    Host::TrafficVehicle& vehicle = *car.trafficCar.Get();
    Host::SceneObject& object = vehicle.Object();
    if (_traffic) _traffic->RemoveVehicle(object);
    if (_carMaterial)
        for (const auto& handle : car.bodyMeshRenderers)
            if (Host::MeshRenderer* renderer = handle.Get()) renderer->SetSharedMaterial(_carMaterial);

    if (Host::SceneObject* body = car.destructableVoxels.Get())
        for (IDestructibleVoxels* voxels : body->GetBehaviours<IDestructibleVoxels>()) voxels->Recover();
    SetActive(car.carHolder, true);
    SetActive(car.disappearVfx, false);
    SetActive(car.explosion, false);
    SetActive(car.smoke, false);
    SetActive(car.wheelsSmokeVfx, false);
    SetActive(car.speedVfx, false);
    SetActive(car.fire, false);
    if (auto& health = _world->GetPool<HealthComp>(); health.Has(e)) health.Get(e).health = health.Get(e).maxHealth;
    // Removed, not disabled: a Disable request would hand the pooled car
    // straight back to traffic on the AI's next step.
    _world->GetPool<AiCarComp>().Del(e);
    _world->GetPool<DeadComp>().Del(e);
    _world->GetPool<CarFireComp>().Del(e);
    _world->GetPool<DroppedCarComp>().Del(e);
    _world->GetPool<PlayerCarComp>().Del(e);
    _world->GetPool<StopAndGoOutComp>().Del(e);
    if (auto& passengers = _world->GetPool<CarPassengersComp>(); passengers.Has(e)) passengers.Get(e).spawned = false;
    // A police car comes back as one, even after the player stole it, and
    // without its old cone view.
    if (auto& units = _world->GetPool<PoliceUnitComp>();
        _world->GetPool<AddPoliceUnitOnRespawnComp>().Has(e) && !units.Has(e))
        units.Add(e);
    if (auto& views = _world->GetPool<VisorHasViewComp>(); views.Has(e)) {
        Entity view;
        auto& destroy = _world->GetPool<DestroyComp>();
        if (_world->Unpack(views.Get(e).ViewEntity, view) && !destroy.Has(view)) destroy.Add(view);
        views.Del(e);
    }
    // A reused car is locked and driven again, as its template made it.
    if (const CarLink* authored = object.GetBehaviour<CarLink>()) {
        car.open = authored->value.open;
        car.empty = authored->value.empty;
    }
    object.GetTransform().SetRotation(Host::IdentityQuaternion());
    SetActive(car.wheels, true);
    SetActive(car.wheelsControl, false);
    vehicle.SetEnabled(true);
    if (PlayerCar* drive = car.car.Get()) drive->SetEnabled(false);
}

} // namespace Kestrine
