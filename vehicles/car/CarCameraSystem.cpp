/*
 * Points the car camera at a car under theft, makes it live or not on the get-in and get-out
 * events, and turns the camera headings after the car. Run alternates between two states: while a
 * ChangeCameraBiasComp entity exists Swing advances it, and with none StartSwings compares each
 * driver's car with the player camera's heading bias. That bias is the reference for both, so the
 * car camera only receives the same steps.
 */
#include "vehicles/car/CarCameraSystem.h"

#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/camera/CameraRig.h"
#include "core/config/GameConfig.h"
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "core/runner/ServiceLocator.h"
#include "host/camera/OrbitalFollow.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"
#include "vehicles/car/CarCameraComps.h"
#include "vehicles/car/PlayerCar.h"

#include <cmath>
#include <limits>

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Inc;

namespace {

// Zero counts as positive, so the result is always usable as a factor.
float SignOf(float v) { return v >= 0.0f ? 1.0f : -1.0f; }

Host::OrbitalFollow* BodyOf(const Host::ComponentHandle<Host::VirtualCamera>& camera) {
    Host::VirtualCamera* live = camera.Get();
    return live ? live->Object().GetBehaviour<Host::OrbitalFollow>() : nullptr;
}

} // namespace

void CarCameraSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _thefts = &systems.GetFilter<Inc<PlayerComp, CarTheftProcessComp>>();
    _swings = &systems.GetFilter<Inc<ChangeCameraBiasComp>>();
    _drivers = &systems.GetFilter<Inc<InCarComp, LookDirectionComp>>();
    _bus = &systems.Get<EventBus>();
    _config = &systems.Get<GameConfig>();
}

// Asked again on each Run, so a rig that is registered late is still picked up; until then Run
// does nothing.
CameraRig* CarCameraSystem::Rig(Host::Ecs::Systems& systems) {
    CameraRig* rig = systems.TryGet<CameraRig>();
    if (!rig) ServiceLocator::TryGet(rig);
    return rig;
}

float CarCameraSystem::SwingFor(float carHeading, float bias, float limit) {
    float w = carHeading - bias;
    // Takes the short way round: heading 170 and bias -170 give 340, which becomes -20. One wrap
    // is enough for a heading within 180 and a bias within 360, as the difference is then at most
    // 540.
    if (std::abs(w) > 180.0f) w -= 360.0f * SignOf(w);
    if (std::abs(w) <= limit) return 0.0f;
    // The swing is a whole quarter turn whatever the excess. With a limit of 50, a difference of
    // 60 gives +90 and leaves -30, inside the limit. A limit under 45 can call for a swing back:
    // with 30, a difference of 40 leaves -50.
    return w >= 0.0f ? 90.0f : -90.0f;
}

void CarCameraSystem::Run(Host::Ecs::Systems& systems) {
    CameraRig* rig = Rig(systems);
    if (!rig) return;
    Host::VirtualCamera* carCamera = rig->CarCamera.Get();
    auto& cars = _world->GetPool<CarComp>();
    if (carCamera) {
        auto& thefts = _world->GetPool<CarTheftProcessComp>();
        for (Entity e : *_thefts) {
            Entity car;
            if (!_world->Unpack(thefts.Get(e).PackedCarEntity, car) || !cars.Has(car)) continue;
            if (PlayerCar* drive = cars.Get(car).car.Get())
                carCamera->Follow = carCamera->LookAt = drive->Object().Handle();
        }
        // Both in one frame: out wins.
        if (_bus->HasEventSingleton<InCarEvent>()) carCamera->Priority = kLivePriority;
        if (_bus->HasEventSingleton<OutCarEvent>()) carCamera->Priority = 0;
    }
    // The setting stops only the heading swings; the aiming and priority above work without it.
    if (!_config->cameraRotationEnabled) return;
    if (_swings->GetEntitiesCount() > 0)
        Swing(*rig, systems.Get<Host::Time>().DeltaTime());
    else
        StartSwings(*rig);
}

void CarCameraSystem::Swing(CameraRig& rig, float dt) {
    Host::OrbitalFollow* player = BodyOf(rig.PlayerCamera);
    Host::OrbitalFollow* car = BodyOf(rig.CarCamera);
    auto& swings = _world->GetPool<ChangeCameraBiasComp>();
    auto& looks = _world->GetPool<LookDirectionComp>();
    for (Entity e : *_swings) {
        ChangeCameraBiasComp& swing = swings.Get(e);
        const float s = SignOf(swing.Change);
        // The last step is cut to what is left, so a swing ends on its exact angle. Change 90 at
        // Speed 180 and dt 0.02 moves 3.6 degrees a frame.
        const float step = s * std::min(std::abs(swing.Speed * dt), std::abs(swing.Change));
        swing.Change -= step;
        if (player) player->HeadingBias += step;
        if (car) car->HeadingBias += step;
        // A full turn less is the same heading: 365 becomes 5. This keeps the bias in the range
        // SwingFor can wrap. The car camera is wrapped when the player's is, not by its own value.
        if (player && std::abs(player->HeadingBias) > 360.0f) {
            player->HeadingBias -= 360.0f * SignOf(player->HeadingBias);
            if (car) car->HeadingBias -= 360.0f * SignOf(car->HeadingBias);
        }
        const float bias = player ? player->HeadingBias : 0.0f;
        for (Entity driver : *_drivers) looks.Get(driver).Angle = bias;
        // Removing the entity is what lets Run compare headings again; a Speed of 0 would keep it
        // and block new swings.
        if (Host::Approximately(swing.Change, 0.0f)) _world->DelEntity(e);
    }
}

void CarCameraSystem::StartSwings(CameraRig& rig) {
    Host::OrbitalFollow* player = BodyOf(rig.PlayerCamera);
    const float bias = player ? player->HeadingBias : 0.0f;
    auto& seats = _world->GetPool<InCarComp>();
    auto& cars = _world->GetPool<CarComp>();
    auto& objects = _world->GetPool<GameObjectComp>();
    auto& swings = _world->GetPool<ChangeCameraBiasComp>();
    for (Entity e : *_drivers) {
        Entity car;
        if (!_world->Unpack(seats.Get(e).PackedCarEntity, car)) continue;
        const Host::Transform* t = nullptr;
        if (objects.Has(car))
            if (Host::SceneObject* o = objects.Get(car).Transform.Get()) t = &o->GetTransform();
        // The PlayerCar's own transform stands in when the car has no object record or its handle
        // is dead.
        if (!t && cars.Has(car))
            if (PlayerCar* drive = cars.Get(car).car.Get()) t = &drive->GetTransform();
        if (!t) continue;
        const float heading = Host::SignedAngle(Host::VectorForward(), t->Forward(), Host::VectorUp());
        const float change = SwingFor(heading, bias, static_cast<float>(_config->carCameraAngleLimit));
        if (change == 0.0f) continue;
        // The swing gets a new entity without the driver components, so it does not join the
        // filter being walked here.
        ChangeCameraBiasComp& swing = swings.Add(_world->NewEntity());
        swing.Change = change;
        swing.Speed = static_cast<float>(_config->carCameraAngleSpeed);
    }
}

} // namespace Kestrine
