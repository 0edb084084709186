// Takes the player into a parked car the way a successful car theft will:
// the car leaves traffic and its PlayerCar takes over on its wheel
// colliders, its wheels lay marks on the scene's skid-mark object, the
// player rides in it (InCarComp) and InCarEvent is raised. For the tests
// of driving until the theft system seats him itself.
#pragma once

#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/bridge/MonoEntity.h"
#include "core/config/SceneConfig.h"
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "core/runner/ServiceLocator.h"
#include "host/ecs/World.h"
#include "host/physics/Rigidbody.h"
#include "host/scene/SceneObject.h"
#include "host/traffic/TrafficControl.h"
#include "host/traffic/TrafficVehicle.h"
#include "vehicles/car/CarLinks.h"
#include "vehicles/car/PlayerCar.h"
#include "vehicles/skidmarks/Skidmarks.h"
#include "vehicles/skidmarks/WheelSkid.h"

#include <string>

namespace Kestrine::Testing {

// An empty string when seated, else what was missing.
inline std::string SeatPlayerInCar(Host::SceneObject& carObject) {
    Host::Ecs::World* world = nullptr;
    EventBus* bus = nullptr;
    SceneConfig* sceneConfig = nullptr;
    if (!ServiceLocator::TryGet(world) || !world || !ServiceLocator::TryGet(bus) || !bus) return "no world";
    ServiceLocator::TryGet(sceneConfig);
    const auto& players = world->GetPool<PlayerComp>().GetEntities();
    if (players.empty()) return "no player";
    const Host::Ecs::Entity player = players.front();
    MonoEntity* mono = carObject.GetBehaviour<MonoEntity>();
    if (!mono || !world->GetPool<CarComp>().Has(mono->Entity())) return "the car has no entity";
    const Host::Ecs::Entity carEntity = mono->Entity();
    CarComp& car = world->GetPool<CarComp>().Get(carEntity);
    PlayerCar* drive = car.car.Get();
    if (!drive) return "the car has no PlayerCar";
    if (Host::Rigidbody* body = car.rigidbody.Get(); body && body->IsKinematic()) body->SetKinematic(false);
    // Stop and open the car.
    car.open = true;
    if (auto* traffic = carObject.GetBehaviour<Host::TrafficVehicle>()) {
        Host::StillTraffic().StopDriving(*traffic);
        traffic->SetEnabled(false);
    }
    drive->SetEnabled(true);
    if (Host::SceneObject* wheels = car.wheels.Get()) wheels->SetActive(false);
    Host::SceneObject* control = car.wheelsControl.Get();
    if (control) control->SetActive(true);
    auto* marks = sceneConfig ? dynamic_cast<Skidmarks*>(sceneConfig->skidmarks.Get()) : nullptr;
    if (control && marks)
        for (WheelSkid* skid : control->GetBehavioursInChildren<WheelSkid>(true))
            skid->skidmarksController = HandleOf(*marks);
    if (car.hasFlashLight)
        if (Host::SceneObject* bar = car.flashLight.Get()) bar->SetActive(true);
    for (const Host::ObjectHandle& exhaust : car.exhausts)
        if (Host::SceneObject* e = exhaust.Get()) e->SetActive(true);
    drive->SetHighlight(true);
    if (Host::SceneObject* speed = car.speedVfx.Get()) speed->SetActive(true);
    drive->IsPlayerCar = true;
    // The player rides in it.
    auto& objects = world->GetPool<GameObjectComp>();
    if (objects.Has(player))
        if (Host::SceneObject* body = objects.Get(player).GameObject.Get()) {
            body->SetParent(&carObject, false);
            body->GetTransform().SetLocalPosition(Host::Vector3(0.0f));
            body->GetTransform().SetLocalRotation(Host::IdentityQuaternion());
        }
    InCarComp& seat = world->GetPool<InCarComp>().Add(player);
    seat.CarEntity = static_cast<int>(carEntity);
    seat.PackedCarEntity = world->PackEntity(carEntity);
    bus->NewEventSingleton<InCarEvent>().CarEntityId = carEntity;
    return {};
}

} // namespace Kestrine::Testing
