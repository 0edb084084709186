// Raises the gun of every holder in battle mode with a chosen target over
// upTime, turns a ranged gun's model to the aimed point and marks the holder
// ready to fire once raised; lowers it over downTime otherwise.
#pragma once

#include "host/ecs/Systems.h"

namespace Host {
class Time;
}

namespace Kestrine {

class AimSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    void Lower(Host::Ecs::Entity holder, float dt);

    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _disabled = nullptr;
    Host::Ecs::Filter* _aiming = nullptr;
    Host::Ecs::Filter* _raised = nullptr;
    Host::Ecs::Filter* _retreating = nullptr;
    Host::Time* _time = nullptr;
};

} // namespace Kestrine
