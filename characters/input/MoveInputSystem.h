// Turns the walking player towards the stick direction, taken relative to
// the look direction and the camera; a chosen target keeps him facing it.
#pragma once

#include "host/ecs/Systems.h"
#include "host/math/Math.h"

namespace Kestrine {

class MoveInputSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

    // The world direction of a stick value.
    static Host::Vector3 Direction(Host::Vector2 input, float lookAngle, float cameraAngle);

private:
    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _movers = nullptr;
};

} // namespace Kestrine
