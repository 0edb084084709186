// Chooses each holder's target: the highest priority within its gun's
// attack radius, the earliest listed among equals. An NPC that sizes its
// sphere chases the nearest candidate it cannot reach; the bare-handed
// player draws the default gun and marks the chosen one.
#pragma once

#include "host/ecs/Systems.h"

namespace Kestrine {

struct GameConfig;

class AttackTargetSelectSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    void Select(Host::Ecs::Entity holder);
    void Chase(Host::Ecs::Entity holder);
    void Mark(Host::Ecs::Entity holder);

    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _disabled = nullptr;
    Host::Ecs::Filter* _lists = nullptr;
    Host::Ecs::Filter* _holders = nullptr;
    const GameConfig* _config = nullptr;
};

} // namespace Kestrine
