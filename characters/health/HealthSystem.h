// Scales non-player characters' health to the player's level once, and
// starts the dying of a character at zero health: a ragdoll request, the
// dead layer for its collider, a sleep, the dying mark and the event
// (GameOverEvent for the player, KilledEvent for anyone else). An immortal
// character is held at 1. Does nothing while DisableDamageSystemsComp exists.
#pragma once

#include "characters/health/LevelTable.h"
#include "host/ecs/Systems.h"

namespace Kestrine {

class EventBus;
class PlayerService;
struct GameConfig;

class HealthSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    static constexpr float kPlayerSleepTime = 3600; // the player stays down until respawned

    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    void StartDying(Host::Ecs::Entity e);

    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _disabled = nullptr;
    Host::Ecs::Filter* _unscaled = nullptr;
    Host::Ecs::Filter* _living = nullptr;
    GameConfig* _config = nullptr;
    EventBus* _bus = nullptr;
    PlayerService* _player = nullptr;
    LevelTable _levels{"HealthSystem"};
};

} // namespace Kestrine
