// Drives the characters' animators from their movement: the player's
// "Forward&Back"/"Left&Right" from the stick, an NPC's from its order or
// its navigation agent (whose position follows the body that root motion
// moved), an NPC's fixed random speed, style and gender, and the player's
// animation speed.
//
// This is the walking half of the animation controller; the weapon, attack,
// panic, car, following and ragdoll rules join it with those features.
#pragma once

#include "host/ecs/Systems.h"

#include <functional>
#include <random>

namespace Kestrine {

struct GameConfig;
class PlayerService;

class AnimationControllerSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    AnimationControllerSystem();
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

    void SetRandom(std::function<float(float low, float high)> random) { _random = std::move(random); }

private:
    void Player(Host::Ecs::Entity player);
    void Npc(Host::Ecs::Entity npc);

    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _playersOnFoot = nullptr;
    Host::Ecs::Filter* _npcs = nullptr;
    Host::Ecs::Filter* _playersNotFollowing = nullptr;
    GameConfig* _gameConfig = nullptr;
    PlayerService* _playerService = nullptr;
    std::function<float(float, float)> _random;
    std::mt19937 _generator;
};

} // namespace Kestrine
