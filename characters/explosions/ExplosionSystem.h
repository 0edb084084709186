// Explosions knock people down, throw cars, take health from everything in
// range and ask destructibles to break. Each entity is hit once per
// explosion however many of its colliders are in range; a car's bodies are
// each pushed once.
#pragma once

#include "host/ecs/Systems.h"
#include "host/physics/PhysicsTypes.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Host {
class IRandom;
class PhysicsScene;
} // namespace Host

namespace Kestrine {

struct ExplosionComp;
struct GameConfig;

class ExplosionSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    static constexpr int kMaxColliders = 30;

    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

    int ExplosionCount() const { return _explosions; }
    int KnockedDownCount() const { return _knockedDown; }
    int DestructibleCount() const { return _destructibles; }

private:
    void Damage(const ExplosionComp& explosion);
    void Destruction(const ExplosionComp& explosion);

    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _requests = nullptr;
    Host::PhysicsScene* _physics = nullptr;
    Host::IRandom* _random = nullptr;
    const GameConfig* _config = nullptr;
    uint32_t _damageMask = 0;
    uint32_t _destructionMask = 0;
    std::array<Host::ColliderId, kMaxColliders> _found{};
    std::vector<Host::Ecs::Entity> _handled;
    std::vector<Host::BodyId> _pushed;
    int _explosions = 0;
    int _knockedDown = 0;
    int _destructibles = 0;
};

} // namespace Kestrine
