/*
 * Takes police cars through a chase and its end, with components as the stages: AiCarComp while
 * chasing, StopAndGoOutComp while braking to let the crew out, DroppedCarComp once the car is
 * given up. The filters set up in Init sort cars by these, so adding a component moves a car on,
 * even within one run. Run first picks Wanted or NotWanted from the WantedComp entities, then in
 * either case handles investigations and empties burning cars.
 */
#include "vehicles/police/PoliceCarSystem.h"

#include "characters/shared/CharacterComps.h"
#include "characters/shared/CombatComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/config/GameConfig.h"
#include "core/data/PlayerComp.h"
#include "core/spawn/SpawnComps.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/scene/SceneObject.h"
#include "vehicles/car/PlayerCar.h"
#include "vehicles/car/TrafficHandover.h"
#include "vehicles/police/PoliceComps.h"
#include "vehicles/police/PoliceReport.h"
#include "vehicles/wanted/WantedComps.h"

#include <algorithm>
#include <cmath>

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

namespace {

// A car without a PlayerCar counts as standing, so speed does not hold back its stop or its crew.
float SpeedOf(const CarComp& car) {
    const PlayerCar* drive = car.car.Get();
    return drive ? drive->CurrentSpeed() : 0.0f;
}

} // namespace

void PoliceCarSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _config = &systems.Get<GameConfig>();
    _traffic = systems.TryGet<Host::TrafficControl>();
    // _traffic is dereferenced without a check later on, so it must point at something even when
    // there is no traffic service.
    if (!_traffic) _traffic = &_stillTraffic;
    _unmarked = &systems.GetFilter<Inc<CarComp, PoliceUnitComp>, Exc<AddPoliceUnitOnRespawnComp>>();
    _wanted = &systems.GetFilter<Inc<WantedComp>>();
    _players = &systems.GetFilter<Inc<PlayerComp, GameObjectComp>>();
    _inTraffic = &systems.GetFilter<Inc<CarComp, PoliceUnitComp>, Exc<AiCarComp, DroppedCarComp>>();
    _chasing = &systems.GetFilter<Inc<CarComp, PoliceUnitComp, AiCarComp>, Exc<StopAndGoOutComp>>();
    _stopping = &systems.GetFilter<Inc<CarComp, StopAndGoOutComp>, Exc<DeadComp>>();
    _investigating =
        &systems.GetFilter<Inc<CarComp, PoliceUnitComp, GameObjectComp, InvestigationComp>, Exc<DeadComp, SleepComp>>();
    _burning = &systems.GetFilter<Inc<CarComp, PoliceUnitComp, CarFireComp>, Exc<DeadComp, SpawnPassengersComp>>();
    _noises = &systems.GetFilter<Inc<CrimeNoiseComp>>();
}

void PoliceCarSystem::Light(CarComp& car, bool on) {
    if (!car.hasFlashLight) return;
    if (Host::SceneObject* light = car.flashLight.Get()) light->SetActive(on);
}

void PoliceCarSystem::Run(Host::Ecs::Systems&) {
    auto& marks = _world->GetPool<AddPoliceUnitOnRespawnComp>();
    // The mark is separate from PoliceUnitComp, so UnloadSystem can still tell a police car after
    // that component is gone.
    for (Entity car : *_unmarked) marks.Add(car);

    if (_wanted->GetEntitiesCount() > 0) {
        auto& wanted = _world->GetPool<WantedComp>();
        for (Entity e : *_wanted) {
            // Hide calls off the chase whatever the star count.
            const WantedComp& w = wanted.Get(e);
            if (!w.Hide && w.Stars > 0)
                Wanted();
            else
                NotWanted();
        }
    } else {
        NotWanted();
        auto& cars = _world->GetPool<CarComp>();
        for (Entity e : *_inTraffic) {
            CarComp& car = cars.Get(e);
            const Host::SceneObject* light = car.flashLight.Get();
            if (car.hasFlashLight && light && light->ActiveSelf()) Light(car, false);
        }
    }
    Investigation();
    Burning();
}

void PoliceCarSystem::NotWanted() {
    auto& cars = _world->GetPool<CarComp>();
    auto& ais = _world->GetPool<AiCarComp>();
    for (Entity e : *_chasing) {
        // Just a request: the car stays in _chasing, and is asked again each run, until AiCarComp
        // is taken off.
        ais.Get(e).Disable = true; // the chase hands the car back to the traffic
        Light(cars.Get(e), false);
    }
}

void PoliceCarSystem::Wanted() {
    const PoliceConfig& police = _config->policeConfig;
    auto& cars = _world->GetPool<CarComp>();
    auto& ais = _world->GetPool<AiCarComp>();
    auto& objects = _world->GetPool<GameObjectComp>();
    for (Entity e : *_inTraffic) {
        // A car hidden by the wanted gate (or pooled) is left alone.
        const Host::SceneObject* object = objects.Has(e) ? objects.Get(e).GameObject.Get() : nullptr;
        if (objects.Has(e) && (!object || !object->ActiveInHierarchy())) continue;
        // Moves the car from _inTraffic to _chasing, so the distance loop below may already stop
        // it in this run.
        ais.Add(e) = AiCarComp::Chase();
        Light(cars.Get(e), true);
        const Host::Ecs::PackedEntity packed = _world->PackEntity(e);
        if (std::find(_chased.begin(), _chased.end(), packed) == _chased.end()) _chased.push_back(packed);
    }

    if (_players->GetEntitiesCount() == 0) return;
    const Entity player = *_players->begin();
    const Host::SceneObject* playerObject = objects.Get(player).Transform.Get();
    if (!playerObject) return;
    const Host::Vector3 at = playerObject->GetTransform().Position();
    const bool inCar = _world->GetPool<InCarComp>().Has(player);
    auto& stops = _world->GetPool<StopAndGoOutComp>();
    for (Entity e : *_chasing) {
        // Against a driving player the police car must first be slow itself: at a limit of 5, one
        // doing 8 drives on even when near. Against a player on foot its speed is ignored.
        if (inCar && SpeedOf(cars.Get(e)) > police.chaiseCarToGoMaxSpeed) continue;
        const Host::SceneObject* object = objects.Has(e) ? objects.Get(e).Transform.Get() : nullptr;
        if (!object) continue;
        const Host::Vector3 car = object->GetTransform().Position();
        // Height is left out: an offset of 3, 10, 4 in x, y, z gives 5.
        const float distance = std::hypot(car.x - at.x, car.z - at.z);
        if (distance <= (inCar ? police.chaiseCarToGoDistance : police.chaiseNoCarToGoDistance)) stops.Add(e);
    }

    auto& dropped = _world->GetPool<DroppedCarComp>();
    auto& passengers = _world->GetPool<SpawnPassengersComp>();
    for (Entity e : *_stopping) {
        CarComp& car = cars.Get(e);
        // Repeated while a police car brakes: without DroppedCarComp it still fits _inTraffic, so
        // the next Wanted run gives it AiCarComp again.
        ais.Del(e);
        // A car that took up the chase and stopped in the same run was never
        // taken over by the chase: the traffic would drive it on, empty.
        if (DrivenByTraffic(car)) TakeFromTraffic(car, *_traffic);
        if (PlayerCar* drive = car.car.Get()) drive->StopCar();
        if (SpeedOf(car) > CrewOutSpeed) continue; // braked again next frame
        car.open = true;
        Light(car, false);
        // Keeps the car out of _inTraffic, so it cannot rejoin the chase without its crew, and
        // lets OffSightSystem unload it.
        if (!dropped.Has(e)) dropped.Add(e);
        if (!passengers.Has(e)) passengers.Add(e) = SpawnPassengersComp{};
        // Ends the stop, so this crew is counted once.
        stops.Del(e);
        ++_crewsOut;
    }
}

void PoliceCarSystem::Investigation() {
    const PoliceConfig& police = _config->policeConfig;
    auto& units = _world->GetPool<PoliceUnitComp>();
    auto& investigations = _world->GetPool<InvestigationComp>();
    auto& noises = _world->GetPool<CrimeNoiseComp>();
    for (Entity e : *_investigating) {
        const PoliceUnitComp& unit = units.Get(e);
        Entity noise;
        // The noise entity must exist and still carry CrimeNoiseComp; otherwise, or once the unit
        // follows the player, there is nothing left to investigate.
        if (unit.FollowPlayer || !_world->Unpack(investigations.Get(e).NoiseEntity, noise) || !noises.Has(noise)) {
            investigations.Del(e);
            continue;
        }
        // Sight must have lasted: with a delay of 2, a SeeTime of 1.5 waits and 2 reports.
        if (!unit.SeesPlayer || unit.SeeTime < police.playerDetectDelay) continue;
        // The investigation ends in a later run, when the noise is found gone.
        ReportPlayerAtNoises(*_world, *_noises, police, _tables);
        PutToSleep(*_world, e, ReportSleep);
    }
}

void PoliceCarSystem::Burning() {
    auto& cars = _world->GetPool<CarComp>();
    auto& ais = _world->GetPool<AiCarComp>();
    auto& dropped = _world->GetPool<DroppedCarComp>();
    auto& passengers = _world->GetPool<SpawnPassengersComp>();
    for (Entity e : *_burning) {
        ais.Del(e);
        CarComp& car = cars.Get(e);
        // Its crew falls out: the traffic drives it no further.
        if (DrivenByTraffic(car)) {
            TakeFromTraffic(car, *_traffic);
            if (PlayerCar* drive = car.car.Get()) drive->StopCar();
        }
        car.open = true;
        if (!dropped.Has(e)) dropped.Add(e);
        // No Has check is needed, since _burning leaves out cars with SpawnPassengersComp, among
        // them one whose crew got out in Wanted in this same run.
        passengers.Add(e).AddRagDoll = true;
    }
}

} // namespace Kestrine
