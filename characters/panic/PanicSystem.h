// Starts, refreshes and ends panics: a panicking person runs along the
// waypoints away from the player until its time is up.
#pragma once

#include "host/ecs/Systems.h"

namespace Host {
class IRandom;
class Time;
} // namespace Host

namespace Kestrine {

class PanicSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    static constexpr float kDefaultTime = 5.0f;
    static constexpr float kRunSpeed = 5.0f;

    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

    int ActivatedCount() const { return _activated; }

private:
    void Request(Host::Ecs::Entity e);

    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _requests = nullptr;
    Host::Ecs::Filter* _running = nullptr;
    Host::IRandom* _random = nullptr;
    Host::Time* _time = nullptr;
    int _activated = 0;
};

} // namespace Kestrine
