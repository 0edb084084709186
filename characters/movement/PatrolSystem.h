// Walks characters and AI cars along their authored patrol points: stand
// out the point's time, head for it, and on arrival choose the next index
// (in order, looping or stopping at the last; at random, with or without
// repeats).
#pragma once

#include "host/ecs/Systems.h"

namespace Host {
class IRandom;
class Time;
} // namespace Host

namespace Kestrine {

struct PatrolComp;

class PatrolSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    static constexpr float kReachedWalking = 0.1f; // squared distances
    static constexpr float kReachedCar = 10.0f;

    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

    // Random routes draw their next index from the offered Host::IRandom.
    static void ChooseNext(PatrolComp& patrol, Host::IRandom& random);

private:
    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _walking = nullptr;
    Host::Ecs::Filter* _cars = nullptr;
    Host::Time* _time = nullptr;
    Host::IRandom* _random = nullptr;
};

} // namespace Kestrine
