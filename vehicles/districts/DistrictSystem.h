// Tracks the district each InDistrictComp entity stands in, checking at its
// own interval, and announces the player's change of district.
#pragma once

#include "host/ecs/Systems.h"

namespace Host {
class Time;
}

namespace Kestrine {

class EventBus;

class DistrictSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::World* _world = nullptr;
    EventBus* _bus = nullptr;
    Host::Time* _time = nullptr;
    Host::Ecs::Filter* _tracked = nullptr;
    Host::Ecs::Filter* _districts = nullptr;
};

} // namespace Kestrine
