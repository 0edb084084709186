// Followers: walk after their target, get into the car it drives and out
// again when it leaves, and stop on request or when their time is up.
#pragma once

#include "host/ecs/Systems.h"

#include <cstdint>
#include <set>
#include <string>
#include <utility>

namespace Host {
class Time;
}

namespace Kestrine {

class AgentFollowSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    static constexpr float MinCarInDistance = 2;
    static constexpr float StuckTime = 0.5f;
    static constexpr float StuckDeltaThresh = 0.15f;
    static constexpr float StuckCarInDistance = 4;

    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

    int BoardedCount() const { return _boarded; }
    // Followers that walked after a resolved target, each counted once.
    int ChaseCount() const { return static_cast<int>(_chasers.size()); }

private:
    void Follow(Host::Ecs::Entity e, float dt);
    bool CarMatches(Host::Ecs::Entity car, const std::string& id);
    void GetIn(Host::Ecs::Entity follower, Host::Ecs::Entity car);
    void ExitCar(Host::Ecs::Entity follower);
    bool Resolve(const Host::Ecs::PackedEntity& packed, Host::Ecs::Entity& e) const;

    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _timers = nullptr;
    Host::Ecs::Filter* _followers = nullptr;
    Host::Ecs::Filter* _stops = nullptr;
    Host::Time* _time = nullptr;
    int _boarded = 0;
    std::set<std::pair<int32_t, int32_t>> _chasers;
};

} // namespace Kestrine
