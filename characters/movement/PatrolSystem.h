// Walks characters and AI cars along their authored patrol points: stand
// out the point's time, head for it, and on arrival choose the next index
// (in order, looping or stopping at the last; at random, with or without
// repeats).
#pragma once

#include "host/ecs/Systems.h"

#include <functional>
#include <random>

namespace Host {
class Time;
}

namespace Kestrine {

struct PatrolComp;

class PatrolSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    static constexpr float kReachedWalking = 0.1f; // squared distances
    static constexpr float kReachedCar = 10.0f;

    PatrolSystem();
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

    // Tests script the generator: a uniform index in [0, count).
    void SetRandom(std::function<int(int count)> random) { _random = std::move(random); }
    void ChooseNext(PatrolComp& patrol);

private:
    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _walking = nullptr;
    Host::Ecs::Filter* _cars = nullptr;
    Host::Time* _time = nullptr;
    std::function<int(int)> _random;
    std::mt19937 _generator;
};

} // namespace Kestrine
