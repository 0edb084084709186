// The guide line on the ground between the player and the living follower
// that asks for one: made on first need, removed when no follower is left.
#pragma once

#include "host/ecs/Systems.h"

namespace Host {
class Resources;
}

namespace Kestrine {

struct GameConfig;
class PlayerService;

class FollowerLineSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _players = nullptr;
    Host::Ecs::Filter* _followers = nullptr;
    GameConfig* _config = nullptr;
    PlayerService* _playerService = nullptr;
    Host::Resources* _resources = nullptr;
};

} // namespace Kestrine
