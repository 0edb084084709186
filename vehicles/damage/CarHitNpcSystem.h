// People hit by cars: a hard hit knocks them down (and hurts them), a soft
// push that lasts NpcPushRagdollTime makes anyone but the player fall.
#pragma once

#include "host/ecs/Systems.h"

namespace Host {
class Time;
}

namespace Kestrine {

class EventBus;
struct GameConfig;

class CarHitNpcSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    static constexpr float NpcPushRagdollTime = 0.6f;
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::World* _world = nullptr;
    const GameConfig* _config = nullptr;
    const Host::Time* _time = nullptr;
    EventBus* _bus = nullptr;
    Host::Ecs::Filter* _ragdolled = nullptr;
    Host::Ecs::Filter* _enters = nullptr;
    Host::Ecs::Filter* _exits = nullptr;
    Host::Ecs::Filter* _contacts = nullptr;
    void Fall(Host::Ecs::Entity person, float ragdollTime);
};

} // namespace Kestrine
