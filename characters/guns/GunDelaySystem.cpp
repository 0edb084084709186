/*
 * Ages the delay and reload components each frame and removes those that have run out, so the mere
 * presence of one means that its holder must wait.
 */
#include "characters/guns/GunDelaySystem.h"

#include "characters/guns/GunComps.h"
#include "host/time/Time.h"

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Inc;

void GunDelaySystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _delays = &systems.GetFilter<Inc<GunDelayComp>>();
    _reloads = &systems.GetFilter<Inc<GunReloadComp>>();
    _time = &systems.Get<Host::Time>();
}

namespace {

// T needs a float Time. With 0.05 left and frames of 0.02, the component survives two runs and
// goes in the third, at -0.01; the overshoot is dropped.
template <class T>
void CountDown(Host::Ecs::World& world, Host::Ecs::Filter& filter, float dt) {
    auto& pool = world.GetPool<T>();
    for (Entity e : filter) {
        float& left = pool.Get(e).Time;
        left -= dt;
        if (left <= 0) pool.Del(e);
    }
}

} // namespace

void GunDelaySystem::Run(Host::Ecs::Systems&) {
    const float dt = _time->DeltaTime();
    CountDown<GunDelayComp>(*_world, *_delays, dt);
    CountDown<GunReloadComp>(*_world, *_reloads, dt);
}

} // namespace Kestrine
