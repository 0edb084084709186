// Drives the characters' animators from their movement: the player's
// "Forward&Back"/"Left&Right" from the stick, an NPC's from its order or
// its navigation agent (whose position follows the body that root motion
// moved), an NPC's fixed random speed, style and gender, and the player's
// animation speed, and fires the stand-up of a recovering ragdoll
// ("StandUp", "FaceUp") once per recovery. The player getting into a car
// stops being animated, drawn and a body of his own, and getting out brings
// them back.
//
// This is the walking half of the animation controller; the weapon, attack,
// panic, following and ragdoll rules join it with those features.
#pragma once

#include "host/ecs/Systems.h"

namespace Host {
class IRandom;
}

namespace Kestrine {

struct GameConfig;
class EventBus;
class PlayerService;

class AnimationControllerSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    void Player(Host::Ecs::Entity player);
    void Npc(Host::Ecs::Entity npc);
    void Seat(Host::Ecs::Entity player, bool seated);

    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _playersOnFoot = nullptr;
    Host::Ecs::Filter* _npcs = nullptr;
    Host::Ecs::Filter* _playersNotFollowing = nullptr;
    Host::Ecs::Filter* _ragdolls = nullptr;
    Host::Ecs::Filter* _players = nullptr;
    GameConfig* _gameConfig = nullptr;
    PlayerService* _playerService = nullptr;
    EventBus* _bus = nullptr;
    Host::IRandom* _random = nullptr; // an NPC's speed, style and gender within their ranges
};

} // namespace Kestrine
