// Turns area scares (a shot, a crash, a theft) into panic requests on the
// people around the point.
#pragma once

#include "host/ecs/Systems.h"
#include "host/physics/PhysicsTypes.h"

#include <array>
#include <cstdint>

namespace Host {
class IRandom;
class PhysicsScene;
} // namespace Host

namespace Kestrine {

class ProcessPanicCommandsSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    static constexpr int kMaxColliders = 10;

    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _commands = nullptr;
    Host::PhysicsScene* _physics = nullptr;
    Host::IRandom* _random = nullptr;
    uint32_t _npcMask = 0;
    std::array<Host::ColliderId, kMaxColliders> _found{};
};

} // namespace Kestrine
