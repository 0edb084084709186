// Answers this frame's hits between different sides: the victim panics
// (always when unarmed; the player's hits by the level's stun chance less
// the victim's stamina) or turns hostile to the attacker's side for
// GameConfig.resetAgroTime seconds, with its whole gang when the gang
// rallies; a victim of the player chases him for three seconds unless it
// follows somebody already. Draws from the offered Host::IRandom.
#pragma once

#include "characters/health/LevelTable.h"
#include "characters/shared/CombatComps.h"
#include "host/ecs/Systems.h"

namespace Host {
class IRandom;
class Time;
} // namespace Host

namespace Kestrine {

class EventBus;
class PlayerService;
struct GameConfig;

class DamageAgroSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    // The sides that answer a hit on one of them as a group.
    static constexpr uint32_t kRallyingMask = 0x438;
    static bool Rallies(Fraction f) { return (kRallyingMask >> static_cast<uint32_t>(f)) & 1u; }

    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    void Answer(Host::Ecs::Entity dealer, Host::Ecs::Entity taker);
    void AddHostility(Host::Ecs::Entity e, Fraction f);

    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _resets = nullptr;
    Host::Ecs::Filter* _members = nullptr;
    GameConfig* _config = nullptr;
    EventBus* _bus = nullptr;
    PlayerService* _player = nullptr;
    Host::IRandom* _random = nullptr;
    Host::Time* _time = nullptr;
    LevelTable _levels{"DamageAgroSystem"};
};

} // namespace Kestrine
