// Hands the player's stick, the camera's flat heading and the steering
// settings to the PlayerCar of the car he sits in, every frame.
#pragma once

#include "host/ecs/Systems.h"

namespace Kestrine {

struct GameConfig;

class CarControllerSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _drivers = nullptr;
    const GameConfig* _config = nullptr;
};

} // namespace Kestrine
