// Destructible props wake as they come into view and freeze as they leave
// it. A prop in view always gets its colliders back, so it is solid on foot
// too; its body wakes only when the player drives (or the prop is
// interactable on foot). Out of view: kinematic, frozen, asleep, colliders off.
#pragma once

#include "host/ecs/Systems.h"

namespace Kestrine {

class VisibilitySystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _visible = nullptr;
    Host::Ecs::Filter* _invisible = nullptr;
    Host::Ecs::Filter* _playersInCars = nullptr;
};

} // namespace Kestrine
