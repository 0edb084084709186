/*
 * Swaps which driver and which wheel set of a car are live: the traffic vehicle with wheels, or
 * PlayerCar with wheelsControl. Handles are resolved at the moment of use, and one that resolves
 * to nothing is skipped, though giving a car back needs its traffic vehicle.
 */
#include "vehicles/car/TrafficHandover.h"

#include "core/data/CarComp.h"
#include "host/scene/SceneObject.h"
#include "host/traffic/TrafficControl.h"
#include "host/traffic/TrafficVehicle.h"
#include "vehicles/car/PlayerCar.h"

namespace Kestrine {

namespace {

void SetActive(const Host::ObjectHandle& handle, bool active) {
    if (Host::SceneObject* object = handle.Get()) object->SetActive(active);
}

} // namespace

bool DrivenByTraffic(const CarComp& car) {
    const Host::TrafficVehicle* vehicle = car.trafficCar.Get();
    return vehicle && vehicle->Enabled() && vehicle->IsDriven();
}

void TakeFromTraffic(CarComp& car, Host::TrafficControl& traffic) {
    if (Host::TrafficVehicle* vehicle = car.trafficCar.Get()) {
        traffic.StopDriving(*vehicle);
        vehicle->SetEnabled(false);
    }
    if (PlayerCar* drive = car.car.Get()) drive->SetEnabled(true);
    SetActive(car.wheels, false);
    SetActive(car.wheelsControl, true);
}

bool GiveBackToTraffic(CarComp& car, Host::TrafficControl& traffic) {
    Host::TrafficVehicle* vehicle = car.trafficCar.Get();
    // Leaves before anything is switched, so a car without a traffic vehicle keeps its current
    // driver and wheels.
    if (!vehicle) return false;
    traffic.ContinueDriving(*vehicle);
    if (PlayerCar* drive = car.car.Get()) drive->SetEnabled(false);
    vehicle->SetEnabled(true);
    SetActive(car.wheels, true);
    SetActive(car.wheelsControl, false);
    return true;
}

} // namespace Kestrine
