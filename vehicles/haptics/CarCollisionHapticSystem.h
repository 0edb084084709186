// A hard collision of the car the player sits in asks for the car-hit
// haptic preset; the car then waits out a cooldown before it may vibrate
// again (HapticSystem runs the cooldown down).
#pragma once

#include "host/ecs/Systems.h"

namespace Kestrine {

struct GameConfig;

class CarCollisionHapticSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _collisions = nullptr;
    Host::Ecs::Filter* _seated = nullptr;
    const GameConfig* _config = nullptr;
};

} // namespace Kestrine
