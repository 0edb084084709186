// Amounts picked up in quick succession show one number: per item type the
// pickups of BufferFillTime seconds from the first are summed and shown at
// the last one's position.
#pragma once

#include "host/ecs/Systems.h"

namespace Host {
class Resources;
class Time;
} // namespace Host

namespace Kestrine {

struct GameConfig;

class CollectItemNumbersSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    static constexpr float BufferFillTime = 0.2f;

    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _requests = nullptr;
    Host::Ecs::Filter* _buffers = nullptr;
    GameConfig* _config = nullptr;
    Host::Resources* _resources = nullptr;
    Host::Time* _time = nullptr;
};

} // namespace Kestrine
