// Turns trigger contacts of damage records with things that have health
// into hits: armor first, then health; the victim's last hit, DamageEvent,
// the feedback requests (number, hit effect, bar, impulse) and a pause of
// its regeneration. Records are scaled to the player's level once their
// dealer resolves. A record that removes itself on damage hits once: its
// other contacts of the frame are skipped. Does nothing while
// DisableDamageSystemsComp exists.
#pragma once

#include "characters/health/LevelTable.h"
#include "host/ecs/Systems.h"

namespace Kestrine {

class EventBus;
class PlayerService;
struct GameConfig;

class DamageSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    void Scale();
    void Hit(Host::Ecs::Entity sender, Host::Ecs::Entity taker, Host::Ecs::Entity dealer, const class MonoEntity& link);
    void ShowBar(Host::Ecs::Entity e);

    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _disabled = nullptr;
    Host::Ecs::Filter* _unscaled = nullptr;
    Host::Ecs::Filter* _contacts = nullptr;
    Host::Ecs::Filter* _players = nullptr;
    Host::Ecs::Filter* _seatedPlayers = nullptr;
    GameConfig* _config = nullptr;
    EventBus* _bus = nullptr;
    PlayerService* _player = nullptr;
    LevelTable _levels{"DamageSystem"};
};

} // namespace Kestrine
