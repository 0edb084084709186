// Starts the traffic package of each world entity once, 0.1 s after the
// entity appears, with the main camera's object as the reference the
// traffic spawns around.
#pragma once

#include "host/ecs/Systems.h"

namespace Host {
class Camera;
class IRandom;
class Resources;
} // namespace Host

namespace Kestrine {

class InitializeTrafficSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _fresh = nullptr;
    Host::Ecs::Filter* _awake = nullptr;
    Host::Camera* _camera = nullptr;
    Host::Resources* _resources = nullptr;
    Host::IRandom* _random = nullptr;
};

} // namespace Kestrine
