// Passive regeneration up to the maximum, its pause after hits
// (BlockHealthRegenComp) and healing from supplies (HealthRestoreComp, one
// heal a frame at most).
#pragma once

#include "host/ecs/Systems.h"

namespace Host {
class Time;
}

namespace Kestrine {

class EventBus;

class HealthRegenSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _regenerating = nullptr;
    Host::Ecs::Filter* _blocked = nullptr;
    Host::Ecs::Filter* _restoring = nullptr;
    EventBus* _bus = nullptr;
    Host::Time* _time = nullptr;
};

} // namespace Kestrine
