// Battle mode: an enemy in a trigger's range holds it for a moment, the
// player's drawn weapon holds it until empty hands end it.
#pragma once

#include "host/ecs/Systems.h"

namespace Host {
class Time;
}

namespace Kestrine {

class EventBus;

class BattleModeSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    static constexpr float kTriggerHold = 1.0f; // seconds an enemy in range keeps it
    static constexpr float kDrawnHold = 5.0f;

    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

    int EnteredCount() const { return _entered; }

private:
    void Triggers();
    void Enter(Host::Ecs::Entity e);
    void Leave(Host::Ecs::Entity e);

    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _players = nullptr;
    Host::Ecs::Filter* _triggers = nullptr;
    Host::Ecs::Filter* _humans = nullptr;
    Host::Ecs::Filter* _battles = nullptr;
    EventBus* _bus = nullptr;
    Host::Time* _time = nullptr;
    int _entered = 0;
};

} // namespace Kestrine
