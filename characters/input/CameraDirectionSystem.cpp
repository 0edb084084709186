/*
 * Each run finds the camera rig, picks one camera for drivers and one for walkers, and writes that
 * camera's flattened heading to the matching entities. The rig is looked up anew each time, so one
 * that appears later is picked up.
 */
#include "characters/input/CameraDirectionSystem.h"

#include "characters/input/InputComps.h"
#include "core/camera/CameraRig.h"
#include "core/runner/ServiceLocator.h"
#include "host/log/Log.h"
#include "host/scene/SceneObject.h"

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

void CameraDirectionSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _inCar = &systems.GetFilter<Inc<InputComp, InCarComp>>();
    _onFoot = &systems.GetFilter<Inc<InputComp>, Exc<InCarComp>>();
}

CameraDirectionComp CameraDirectionSystem::FromForward(const Host::Vector3& forward) {
    const Host::Vector3 flat(forward.x, 0.0f, forward.z);
    CameraDirectionComp direction;
    direction.Angle = Host::SignedAngle(Host::VectorForward(), flat, Host::VectorUp());
    const float length = Host::Magnitude(flat);
    // A forward of (0.6, -0.8, 0) flattens to length 0.6 and gives the direction (1, 0, 0). The
    // threshold avoids dividing by a length near zero.
    direction.Direction = length > 1e-5f ? flat / length : Host::Vector3(0.0f);
    return direction;
}

CameraRig* CameraDirectionSystem::Rig(Host::Ecs::Systems& systems) {
    CameraRig* rig = systems.TryGet<CameraRig>();
    // The service locator is the fallback when the systems hold no rig.
    if (!rig) ServiceLocator::TryGet(rig);
    if (!rig && !_warnedNoRig)
        Host::Log::Warning("CameraDirectionSystem: no camera rig; the stick is taken along world axes");
    // Once set, the flag stays set, so the warning is logged once even if the rig comes and goes.
    _warnedNoRig = _warnedNoRig || !rig;
    return rig;
}

void CameraDirectionSystem::Update(Host::Ecs::Filter& entities, const Host::VirtualCamera* camera) {
    auto& directions = _world->GetPool<CameraDirectionComp>();
    for (Entity e : entities) {
        CameraDirectionComp& direction = directions.Has(e) ? directions.Get(e) : directions.Add(e);
        // Without a camera the entity keeps the heading it had (world
        // forward for a new one).
        if (camera) direction = FromForward(camera->GetTransform().Forward());
    }
}

void CameraDirectionSystem::Run(Host::Ecs::Systems& systems) {
    // Returning before the lookup also avoids the missing rig warning while nothing takes input.
    if (_onFoot->GetEntitiesCount() == 0 && _inCar->GetEntitiesCount() == 0) return;
    CameraRig* rig = Rig(systems);
    // A driver steers by the car camera's heading, a walker by the player camera's.
    Update(*_inCar, rig ? rig->CarCamera.Get() : nullptr);
    Update(*_onFoot, rig ? rig->PlayerCamera.Get() : nullptr);
}

} // namespace Kestrine
