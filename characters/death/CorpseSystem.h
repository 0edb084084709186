// Removes dead non-player characters GameConfig.npcCorpseDelayTime seconds
// after death, with the pooled disappear effect at the corpse.
#pragma once

#include "host/ecs/Systems.h"
#include "host/math/Math.h"

namespace Host {
class Resources;
class Time;
} // namespace Host

namespace Kestrine {

struct GameConfig;

class CorpseSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    void PlayDisappear(const Host::Vector3& at);

    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _newCorpses = nullptr;
    Host::Ecs::Filter* _corpses = nullptr;
    GameConfig* _config = nullptr;
    Host::Resources* _resources = nullptr;
    Host::Time* _time = nullptr;
};

} // namespace Kestrine
