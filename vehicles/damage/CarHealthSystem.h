// Car health: smoke below carSmokePercentage, fire at 0, and after
// carFireTime of burning the car is handed to the death systems.
#pragma once

#include "host/ecs/Systems.h"

namespace Host {
class Time;
}

namespace Kestrine {

class EventBus;
struct GameConfig;

class CarHealthSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::World* _world = nullptr;
    const GameConfig* _config = nullptr;
    const Host::Time* _time = nullptr;
    EventBus* _bus = nullptr;
    Host::Ecs::Filter* _cars = nullptr;
    Host::Ecs::Filter* _burning = nullptr;
    Host::Ecs::Filter* _deadBars = nullptr;
};

} // namespace Kestrine
