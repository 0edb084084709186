// Shows, fills and hides the rings of the attack interaction from the
// marks AttackInteractionSystem leaves.
#pragma once

#include "host/ecs/Systems.h"

namespace Kestrine {

class AttackIndicatorView;

class AttackInteractionVisualisationSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

    int FilledCount() const { return _filled; }

private:
    AttackIndicatorView* ViewOf(Host::Ecs::Entity e);

    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _fresh = nullptr;
    Host::Ecs::Filter* _shownIdle = nullptr;
    Host::Ecs::Filter* _stopped = nullptr;
    Host::Ecs::Filter* _toShow = nullptr;
    Host::Ecs::Filter* _toMark = nullptr;
    Host::Ecs::Filter* _started = nullptr;
    Host::Ecs::Filter* _filling = nullptr;
    int _filled = 0;
};

} // namespace Kestrine
