// Equips gun holders: the player's switches (kept waiting while he sits in
// a car), the guns templates ask for, and ammunition refills. Also builds
// every holder's hostilities on its first frame.
#pragma once

#include "core/config/GunConfig.h"
#include "host/content/ResourceRef.h"
#include "host/ecs/Systems.h"

#include <memory>

namespace Host {
class Resources;
}

namespace Kestrine {

class EventBus;
class PlayerService;
struct GameConfig;

// The gun config a reference names, through the content's cache; none
// (logged by the content) when unset or unreadable.
std::shared_ptr<const GunConfig> LoadGunConfig(Host::Resources* resources, const Host::ResourceRef<GunConfig>& ref);

class LoadGunSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

    void LoadGun(Host::Ecs::Entity holder, const Host::ResourceRef<GunConfig>& config);

private:
    void Refill();

    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _holders = nullptr;
    Host::Ecs::Filter* _selects = nullptr;
    Host::Ecs::Filter* _playerHolders = nullptr;
    Host::Ecs::Filter* _loads = nullptr;
    const GameConfig* _config = nullptr;
    PlayerService* _player = nullptr;
    EventBus* _bus = nullptr;
    Host::Resources* _resources = nullptr;
};

} // namespace Kestrine
