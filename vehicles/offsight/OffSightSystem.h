// Marks for unloading (UnloadComp): a dropped car that leaves the off-sight
// trigger (unless it is kept loaded), and an entity marked
// UnloadOffSightComp once the main camera projects it outside the screen
// by more than a tenth of it. A point behind the camera whose projection
// falls inside that range counts as in view.
#pragma once

#include "host/ecs/Systems.h"
#include "host/math/Math.h"

namespace Host {
class Camera;
}

namespace Kestrine {

// The viewport test of the off-sight unload: x or y below -0.1 or above 1.1.
bool OutOfSight(const Host::Vector3& viewport);

class OffSightSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _exits = nullptr;
    Host::Ecs::Filter* _marked = nullptr;
};

} // namespace Kestrine
