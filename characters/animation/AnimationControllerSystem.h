// Drives the characters' animators from the components of movement, input,
// guns, panic and ragdolls, writing their named parameters every frame:
// the player's "Flailing" below the world, a gun holder's "WeaponType",
// "WeaponActivity" and "Attack", the player's "Forward&Back"/"Left&Right"
// from the stick (turned into his own axes while he has targets), an NPC's
// from its order or its navigation agent (whose position follows the body
// that root motion moved), an unarmed NPC's "Panic" and its fixed random
// speed, style and gender, the player's following of an agent target
// (ended by any stick input) and his animation speed, and the stand-up of a
// recovering ragdoll ("StandUp", "FaceUp") once per recovery. The player
// getting into a car stops being animated, drawn and a body of his own, and
// getting out brings back what getting in took away.
#pragma once

#include "host/ecs/Systems.h"

namespace Host {
class Animator;
class IRandom;
} // namespace Host

namespace Kestrine {

struct GameConfig;
class EventBus;
class PlayerService;

class AnimationControllerSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    void ArmedNpc(Host::Ecs::Entity npc);
    void Player(Host::Ecs::Entity player);
    void Npc(Host::Ecs::Entity npc);
    void Following(Host::Ecs::Entity player);
    void Seat(Host::Ecs::Entity player, bool seated);
    // "WeaponType" and "WeaponActivity"; false (nothing written) without a
    // gun configuration.
    bool Weapon(Host::Ecs::Entity holder, Host::Animator& animator);
    void AttackTriggers(Host::Ecs::Entity holder, Host::Animator& animator);
    // "Forward&Back" from the order, or from the navigation agent, which
    // is told the order's speed and where root motion put the body.
    void Drive(Host::Ecs::Entity e, Host::Animator& animator);
    bool Moving(Host::Ecs::Entity e) const;
    Host::Animator* GunAnimator(Host::Ecs::Entity holder) const;

    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _players = nullptr;
    Host::Ecs::Filter* _playersOnFoot = nullptr;
    Host::Ecs::Filter* _armedNpcs = nullptr;
    Host::Ecs::Filter* _npcs = nullptr;
    Host::Ecs::Filter* _playersFollowing = nullptr;
    Host::Ecs::Filter* _playersNotFollowing = nullptr;
    Host::Ecs::Filter* _ragdolls = nullptr;
    GameConfig* _gameConfig = nullptr;
    PlayerService* _playerService = nullptr;
    EventBus* _bus = nullptr;
    Host::IRandom* _random = nullptr; // an NPC's speed, style and gender within their ranges
};

} // namespace Kestrine
