// The behaviour on "[ECS Systems]" that drives the systems runner: the frame
// group every Update, the physics group every physics step, teardown when
// the object is destroyed.
#pragma once

#include "core/runner/EcsFrameOrder.h"
#include "core/runner/EcsSystemsRunner.h"
#include "host/scene/Behaviour.h"

namespace Kestrine {

class GameSystemsHost : public Host::Behaviour {
public:
    GameSystemsHost() = default;
    GameSystemsHost(const GameSystemsHost& other) : Host::Behaviour(other) {}

    void StartUp(EcsFrameOrder order, const EcsSystemsRegistry& registry);
    EcsSystemsRunner& Runner() { return _runner; }

    void Update() override { _runner.RunFrame(); }
    void FixedUpdate() override { _runner.RunPhysicsStep(); }
    void OnDestroy() override { _runner.Teardown(); }

private:
    EcsFrameOrder _order;
    EcsSystemsRunner _runner;
};

} // namespace Kestrine
