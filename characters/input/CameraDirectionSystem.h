// Turns the active camera's heading into a flat reference direction for
// every entity with InputComp: its CameraDirectionComp (added when missing)
// takes the heading of the rig's car camera in a car, of its player camera
// on foot.
#pragma once

#include "characters/shared/CharacterComps.h"
#include "host/camera/VirtualCamera.h"
#include "host/ecs/Systems.h"
#include "host/math/Math.h"

namespace Kestrine {

class CameraRig;

class CameraDirectionSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

    // The heading of a camera's forward vector: Angle from world forward,
    // clockwise seen from above, and the flattened unit direction (both
    // zero when the camera looks straight up or down).
    static CameraDirectionComp FromForward(const Host::Vector3& forward);

private:
    void Update(Host::Ecs::Filter& entities, const Host::VirtualCamera* camera);
    CameraRig* Rig(Host::Ecs::Systems& systems);

    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _inCar = nullptr;
    Host::Ecs::Filter* _onFoot = nullptr;
    bool _warnedNoRig = false;
};

} // namespace Kestrine
