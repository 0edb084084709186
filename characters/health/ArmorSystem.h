// Armor supplies (AddArmorPerTimeComp: the value and its maximum grow by
// a tick at each tick time) and the removal of spent armor.
#pragma once

#include "host/ecs/Systems.h"

namespace Host {
class Time;
}

namespace Kestrine {

class EventBus;

class ArmorSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _supplies = nullptr;
    Host::Ecs::Filter* _armors = nullptr;
    EventBus* _bus = nullptr;
    Host::Time* _time = nullptr;
};

} // namespace Kestrine
