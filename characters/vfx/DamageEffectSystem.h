// Hit feedback: a tint flash on the materials of hit objects that carry
// one, a pooled particle burst at each hit point, and for the player the
// screen-flash event and a haptic pulse.
#pragma once

#include "host/ecs/Systems.h"
#include "host/math/Math.h"

namespace Host {
class Resources;
class Time;
} // namespace Host

namespace Kestrine {

class EventBus;
struct GameConfig;

class DamageEffectSystem final : public Host::Ecs::IInitSystem,
                                 public Host::Ecs::IRunSystem,
                                 public Host::Ecs::IDestroySystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;
    // Shared materials are left clean.
    void Destroy(Host::Ecs::Systems& systems) override;

private:
    void Prepare(Host::Ecs::Entity e);
    void PlayHitEffect(const Host::Vector3& point);

    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _unprepared = nullptr;
    Host::Ecs::Filter* _hitFlashers = nullptr;
    Host::Ecs::Filter* _running = nullptr;
    Host::Ecs::Filter* _hits = nullptr;
    Host::Ecs::Filter* _flashers = nullptr;
    GameConfig* _config = nullptr;
    EventBus* _bus = nullptr;
    Host::Resources* _resources = nullptr;
    Host::Time* _time = nullptr;
};

} // namespace Kestrine
