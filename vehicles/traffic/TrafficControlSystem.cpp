/*
 * Turns request components into calls on the traffic simulation or into changes to game entities,
 * and deletes a request once it is handled. Run looks the simulation up afresh each frame and may
 * get null: the car part of density, area and enable-all requests is then dropped, while requests
 * by name wait. Pedestrian waypoints, spawners and clearing need no simulation. Cars and people
 * are not removed on the spot but marked with UnloadComp and DestroyComp.
 */
#include "vehicles/traffic/TrafficControlSystem.h"

#include "characters/movement/MovementComps.h"
#include "characters/shared/CharacterComps.h"
#include "characters/spawners/SpawnerComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/data/PlayerComp.h"
#include "core/spawn/SpawnComps.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/scene/SceneObject.h"
#include "host/traffic/TrafficSimulation.h"
#include "vehicles/offsight/OffSightComps.h"
#include "vehicles/traffic/TrafficComps.h"

#include <cmath>
#include <set>

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

int TrafficVehicleCount(float density, int maxVehicles) {
    const float wanted = Host::Clamp01(std::isnan(density) ? 0.0f : density) * static_cast<float>(maxVehicles);
    return static_cast<int>(std::nearbyint(wanted)); // the default rounding mode: halves to even
}

namespace {

const Host::SceneObject* ObjectOf(Host::Ecs::World& world, Entity e) {
    auto& objects = world.GetPool<GameObjectComp>();
    return objects.Has(e) ? objects.Get(e).GameObject.Get() : nullptr;
}

bool Within(const Host::Vector3& p, const Host::Vector3& centre, float radius) {
    return Host::Distance(p, centre) <= radius;
}

} // namespace

void TrafficControlSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _worlds = &systems.GetFilter<Inc<WorldComp, TrafficInitializedComp>>();
    _density = &systems.GetFilter<Inc<ChangeTrafficDensityComp>>();
    _byNames = &systems.GetFilter<Inc<ControlTrafficWaypointsByNamesComp>>();
    _disableArea = &systems.GetFilter<Inc<DisableTrafficWaypointsOnAreaComp>>();
    _enableAll = &systems.GetFilter<Inc<EnableAllTrafficWaypointsComp>>();
    _clearArea = &systems.GetFilter<Inc<ClearTrafficOnAreaComp>>();
    _wayPoints = &systems.GetFilter<Inc<WayPointComp, GameObjectComp>>();
    _disabledSpawners = &systems.GetFilter<Inc<SpawnerComp, DisableComp>>();
    _spawners = &systems.GetFilter<Inc<SpawnerComp, GameObjectComp>, Exc<DisableComp>>();
    // Cars with either quest mark stay outside this filter, so ClearArea never unloads them.
    _cars = &systems.GetFilter<Inc<CarComp, GameObjectComp>, Exc<QuestTargetComp, QuestObjectComp>>();
    _people = &systems.GetFilter<Inc<HumanComp, GameObjectComp>, Exc<PlayerComp, DestroyComp>>();
    _playersInCars = &systems.GetFilter<Inc<PlayerComp, InCarComp>>();
}

// Returns the first live traffic component. TrafficInitializedComp is also set on worlds that have
// no traffic, hence the null test for each one.
Host::TrafficSimulation* TrafficControlSystem::Traffic() const {
    auto& worlds = _world->GetPool<WorldComp>();
    for (Entity e : *_worlds)
        if (Host::TrafficSimulation* traffic = worlds.Get(e).trafficComponent.Get()) return traffic;
    return nullptr;
}

void TrafficControlSystem::Run(Host::Ecs::Systems&) {
    Host::TrafficSimulation* traffic = Traffic();

    auto& density = _world->GetPool<ChangeTrafficDensityComp>();
    for (Entity e : *_density) {
        if (traffic) traffic->SetActiveVehicles(TrafficVehicleCount(density.Get(e).Density, traffic->MaxVehicles()));
        // Deleted even without a simulation: a density asked for too early is lost, not applied
        // later.
        density.Del(e);
    }

    auto& byNames = _world->GetPool<ControlTrafficWaypointsByNamesComp>();
    for (Entity e : *_byNames) {
        const ControlTrafficWaypointsByNamesComp& request = byNames.Get(e);
        if (!traffic) continue; // kept until the package runs
        const std::set<std::string> names(request.Names.begin(), request.Names.end());
        // The centre matters only for switching off; enabling goes by the names alone.
        const bool applied = request.Enable ? traffic->EnableWaypointsByNames(names)
                                            : traffic->DisableWaypointsByNames(names, request.Center);
        // A refused request stays and is tried again on the next run. The reference points into
        // the pool, so it must not be used after Del.
        if (applied) byNames.Del(e);
    }

    auto& wayPoints = _world->GetPool<WayPointComp>();
    auto& disableArea = _world->GetPool<DisableTrafficWaypointsOnAreaComp>();
    for (Entity e : *_disableArea) {
        const DisableTrafficWaypointsOnAreaComp request = disableArea.Get(e);
        if (request.Car && traffic) traffic->DisableWaypointsInSphere(request.Center, request.Radius);
        // Pedestrian waypoints are plain flags on game entities, so this half works before any
        // simulation runs.
        if (request.Human)
            for (Entity point : *_wayPoints)
                if (const Host::SceneObject* o = ObjectOf(*_world, point);
                    o && Within(o->GetTransform().Position(), request.Center, request.Radius))
                    wayPoints.Get(point).disabled = true;
        disableArea.Del(e);
    }

    auto& enableAll = _world->GetPool<EnableAllTrafficWaypointsComp>();
    for (Entity e : *_enableAll) {
        const EnableAllTrafficWaypointsComp request = enableAll.Get(e);
        if (request.Car && traffic) traffic->EnableAllWaypoints();
        if (request.Human)
            for (Entity point : *_wayPoints) wayPoints.Get(point).disabled = false;
        // Not tied to the flags: a request with both Car and Human false still switches the
        // disabled spawners back on.
        for (Entity spawner : *_disabledSpawners) _world->GetPool<DisableComp>().Del(spawner);
        enableAll.Del(e);
    }

    // Clearing comes after enabling, so if both requests are handled in one run, spawners inside a
    // cleared area with DisableSpawners end up off.
    auto& clearArea = _world->GetPool<ClearTrafficOnAreaComp>();
    for (Entity e : *_clearArea) {
        ClearArea(clearArea.Get(e));
        clearArea.Del(e);
    }
}

// Cars are not taken out bare: UnloadComp has them reset (damage, AI and
// marks gone) and pooled later in the frame, or destroyed when they have
// left traffic for good, so no reused car keeps its old state.
void TrafficControlSystem::ClearArea(const ClearTrafficOnAreaComp& request) {
    if (request.Car) {
        Entity playerCar = 0;
        bool inCar = false;
        // playerCar counts only if Unpack succeeded; without inCar, its initial 0 could spare an
        // unrelated car whose entity is 0.
        for (Entity player : *_playersInCars)
            inCar = _world->Unpack(_world->GetPool<InCarComp>().Get(player).PackedCarEntity, playerCar);
        for (Entity car : *_cars) {
            if (inCar && car == playerCar) continue;
            // Cars without an object or inactive in the scene are left as they are, even inside
            // the radius.
            Host::SceneObject* object = _world->GetPool<GameObjectComp>().Get(car).GameObject.Get();
            if (!object || !object->ActiveInHierarchy() ||
                !Within(object->GetTransform().Position(), request.Center, request.Radius))
                continue;
            // A car stays in _cars after it is marked, so two overlapping areas can reach it in
            // the same run; hence the Has test.
            if (auto& unload = _world->GetPool<UnloadComp>(); !unload.Has(car)) unload.Add(car);
        }
    }
    // Add needs no Has test here, because _people leaves out entities that already carry
    // DestroyComp.
    if (request.Human)
        for (Entity person : *_people)
            if (const Host::SceneObject* o = ObjectOf(*_world, person);
                o && Within(o->GetTransform().Position(), request.Center, request.Radius))
                _world->GetPool<DestroyComp>().Add(person);
    // _spawners likewise leaves out those with DisableComp. Within this system, only an enable-all
    // request takes that mark off again.
    if (request.DisableSpawners)
        for (Entity spawner : *_spawners)
            if (const Host::SceneObject* o = ObjectOf(*_world, spawner);
                o && Within(o->GetTransform().Position(), request.Center, request.Radius))
                _world->GetPool<DisableComp>().Add(spawner);
}

} // namespace Kestrine
