/*
 * Copies each driver's input and the steering settings into the PlayerCar he sits in. Nothing
 * moves here: the values wait in the car's fields until its next physics step reads them.
 */
#include "vehicles/car/CarControllerSystem.h"

#include "characters/input/InputComps.h"
#include "characters/shared/CharacterComps.h"
#include "core/config/GameConfig.h"
#include "vehicles/car/PlayerCar.h"

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Inc;

void CarControllerSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    // The camera direction is required even when useCameraDirection is off, so an entity without
    // it drives nothing.
    _drivers = &systems.GetFilter<Inc<InputComp, InCarComp, CameraDirectionComp>>();
    _config = &systems.Get<GameConfig>();
}

void CarControllerSystem::Run(Host::Ecs::Systems&) {
    auto& inputs = _world->GetPool<InputComp>();
    auto& seats = _world->GetPool<InCarComp>();
    auto& directions = _world->GetPool<CameraDirectionComp>();
    auto& cars = _world->GetPool<CarComp>();
    for (Entity e : *_drivers) {
        // A car that is gone, or lost its record or its driving, is skipped.
        Entity carEntity;
        if (!_world->Unpack(seats.Get(e).PackedCarEntity, carEntity) || !cars.Has(carEntity)) continue;
        PlayerCar* car = cars.Get(carEntity).car.Get();
        if (!car) continue;
        // The car keeps the last stick written after its driver leaves the filter;
        // PlayerCar::StopCar is what zeroes it.
        car->InputVector = inputs.Get(e).Vector;
        car->BackWasdAngleLimit = _config->wasdBackAngleLimit;
        car->MaxSteering = _config->maxSteering;
        car->SpeedSteeringMultiplier = _config->speedSteeringMultiplier;
        // With the setting off, the car goes on reading the stick against the CameraDirection it
        // already has.
        if (_config->useCameraDirection) car->CameraDirection = directions.Get(e).Direction;
    }
}

} // namespace Kestrine
