// Police sight: each unit with a vision cone sees the player when he stands
// within the cone of the player's star level (the officers' or the cars'
// table); any sighting marks the player as seen for 0.1 seconds. No test for
// walls in between. A unit whose scene object is inactive (hidden, pooled)
// sees nothing.
#pragma once

#include "core/config/PoliceTableReader.h"
#include "host/ecs/Systems.h"
#include "host/math/Math.h"

namespace Host {
class Time;
}

namespace Kestrine {

struct GameConfig;

class PoliceVisorSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

    // Within the cone: the ground-plane angle from the forward direction at
    // most `angle` degrees and the distance in three dimensions at most the radius.
    static bool InCone(const Host::Vector3& unit, const Host::Vector3& forward, const Host::Vector3& target,
                       const VisorConfig& cone);

    // Seconds of frames in which some unit saw the player (headless summary).
    double SeenTime() const { return _seenTime; }

    static constexpr float SeenFor = 0.1f; // seconds a sighting keeps the player seen

private:
    Host::Ecs::World* _world = nullptr;
    const GameConfig* _config = nullptr;
    Host::Time* _time = nullptr;
    PoliceTableReader _tables;
    double _seenTime = 0;
    Host::Ecs::Filter* _seeYou = nullptr;
    Host::Ecs::Filter* _players = nullptr;
    Host::Ecs::Filter* _visors = nullptr;
};

} // namespace Kestrine
