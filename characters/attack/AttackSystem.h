// Fires for every holder whose gun is raised on its target and whose delay
// and reload have run out: a ranged gun launches a bullet with the damage
// roll and spread and drains its clip (reloading from the spare rounds, and
// giving the player the default gun when both are empty); a melee weapon
// re-arms its damage collider.
#pragma once

#include "host/ecs/Systems.h"
#include "host/scene/ObjectHandle.h"

namespace Host {
class IRandom;
class Resources;
} // namespace Host

namespace Kestrine {

class EventBus;
class PlayerService;
struct GameConfig;

class AttackSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    void Ranged(Host::Ecs::Entity holder, bool isPlayer);
    void Shoot(Host::Ecs::Entity holder, bool isPlayer);
    void Melee(Host::Ecs::Entity holder);
    float WeaponSpeed();
    Host::ObjectHandle BulletTemplate();

    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _disabled = nullptr;
    Host::Ecs::Filter* _ready = nullptr;
    const GameConfig* _config = nullptr;
    PlayerService* _player = nullptr;
    EventBus* _bus = nullptr;
    Host::IRandom* _random = nullptr;
    Host::Resources* _resources = nullptr;
    Host::ObjectHandle _bullet;
    bool _warnedSpeed = false;
    bool _warnedBullet = false;
};

} // namespace Kestrine
