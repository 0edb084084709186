// Drains the analytics marks of the frame into the tracker: the player's
// gun, car thefts, robberies, cars the player destroyed, kills by the
// player and the player's own death with its reason. Each mark is taken off
// once handled; a death mark waits until its character is dead.
#pragma once

#include "host/ecs/Entity.h"
#include "host/ecs/Systems.h"

namespace Kestrine {

class AnalyticsTracker;

class AnalyticsCollectionSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    // The live entity the dealer reference stands for, or -1.
    Host::Ecs::Entity Dealer(Host::Ecs::Entity victim) const;

    Host::Ecs::World* _world = nullptr;
    AnalyticsTracker* _tracker = nullptr;
    Host::Ecs::Filter* _players = nullptr;
    Host::Ecs::Filter* _robs = nullptr;
    Host::Ecs::Filter* _weapons = nullptr;
    Host::Ecs::Filter* _carDestructions = nullptr;
    Host::Ecs::Filter* _thefts = nullptr;
    Host::Ecs::Filter* _killed = nullptr;
};

} // namespace Kestrine
