// Runs the countdowns of the attack interaction: the nearest candidate in
// its radius counts down while the player moves and stays near, and
// becomes a forced target at zero (in mode 2 with a melee weapon drawn).
#pragma once

#include "host/ecs/Systems.h"

#include <memory>

namespace Host {
class Resources;
class Time;
} // namespace Host

namespace Kestrine {

struct GameConfig;
struct GunConfig;

class AttackInteractionSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    static constexpr float kTempWeaponTime = 1.0f;

    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

    int CompletedCount() const { return _completed; }

private:
    void Complete(Host::Ecs::Entity e);
    void Player(Host::Ecs::Entity player);
    float SearchRadius(Host::Ecs::Entity player);

    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _deadTargets = nullptr;
    Host::Ecs::Filter* _tempHolders = nullptr;
    Host::Ecs::Filter* _countdowns = nullptr;
    Host::Ecs::Filter* _players = nullptr;
    Host::Ecs::Filter* _candidates = nullptr; // may become active
    Host::Ecs::Filter* _active = nullptr;
    Host::Ecs::Filter* _running = nullptr;
    Host::Ecs::Filter* _interactables = nullptr;
    Host::Ecs::Filter* _idleActive = nullptr; // active, without a countdown
    Host::Time* _time = nullptr;
    const GameConfig* _config = nullptr;
    Host::Resources* _resources = nullptr;
    std::shared_ptr<const GunConfig> _defaultGun;
    bool _defaultGunTried = false;
    int _completed = 0;
};

} // namespace Kestrine
