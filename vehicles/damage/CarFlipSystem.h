// A car lying on its side or roof for carFlipTime seconds loses all its
// health; one that rights itself before then is spared.
#pragma once

#include "host/ecs/Systems.h"

namespace Host {
class Time;
}

namespace Kestrine {

struct GameConfig;

class CarFlipSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    static constexpr float FlipDotThresh = 0.3f;
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::World* _world = nullptr;
    const GameConfig* _config = nullptr;
    const Host::Time* _time = nullptr;
    Host::Ecs::Filter* _upright = nullptr;
    Host::Ecs::Filter* _flipped = nullptr;
};

} // namespace Kestrine
