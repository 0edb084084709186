/*
 * Strips a car marked with EmptyCarComp of its traffic vehicle, passengers, police components,
 * flash light and exhausts, and puts it on its controlled wheels. EmptyCarComp works as a one-time
 * order and is removed at the end, while car.empty stays as the lasting mark.
 */
#include "vehicles/damage/EmptyCarSystem.h"

#include "characters/shared/CharacterComps.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"
#include "host/traffic/TrafficVehicle.h"
#include "vehicles/car/CarDamageComps.h"

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Inc;

void EmptyCarSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _cars = &systems.GetFilter<Inc<CarComp, EmptyCarComp>>();
}

void EmptyCarSystem::Run(Host::Ecs::Systems&) {
    auto& cars = _world->GetPool<CarComp>();
    for (Entity e : *_cars) {
        CarComp& car = cars.Get(e);
        if (Host::TrafficVehicle* traffic = car.trafficCar.Get()) traffic->Object().GetScene().Destroy(*traffic);
        // With the handle cleared, DrivenByTraffic answers false and GiveBackToTraffic refuses the
        // car.
        car.trafficCar = {};
        if (car.hasFlashLight)
            if (Host::SceneObject* bar = car.flashLight.Get()) bar->SetActive(false);
        for (const Host::ObjectHandle& exhaust : car.exhausts)
            if (Host::SceneObject* object = exhaust.Get()) object->SetActive(false);
        _world->GetPool<CarPassengersComp>().Del(e);
        _world->GetPool<PoliceVisorComp>().Del(e);
        _world->GetPool<PoliceUnitComp>().Del(e);
        car.empty = true;
        // This is the same wheel switch as in TakeFromTraffic, but PlayerCar is not enabled here.
        if (Host::SceneObject* wheels = car.wheels.Get()) wheels->SetActive(false);
        if (Host::SceneObject* control = car.wheelsControl.Get()) control->SetActive(true);
        _world->GetPool<EmptyCarComp>().Del(e);
    }
}

} // namespace Kestrine
