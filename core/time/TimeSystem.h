// Turns the latest ChangeTimeSpeedComp into a running ease of the engine's
// time scale, measured in real time, and keeps the physics step in proportion
// so the number of physics steps per real second stays the same.
//
// Needs the engine's Host::Time offered to its group; without it, it logs once and does nothing.
#pragma once

#include "host/ecs/Systems.h"

namespace Host {
class Time;
}

namespace Kestrine {

class TimeSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Time* _time = nullptr;
    Host::Ecs::Filter* _requestFilter = nullptr;
    Host::Ecs::Filter* _controlFilter = nullptr;
    float _defaultFixedDeltaTime = 0;
};

} // namespace Kestrine
