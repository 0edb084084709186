/*
 * Run first plays the requests and deletes their entities, then ages the cooldowns. An expired
 * cooldown loses only its component, and its entity lives on. Haptics and time are both optional.
 */
#include "services/haptics/HapticSystem.h"

#include "core/haptics/HapticComps.h"
#include "host/ecs/World.h"
#include "host/time/Time.h"

namespace Kestrine {

using Host::Ecs::Inc;

void HapticSystem::Init(Host::Ecs::Systems& systems) {
    _haptics = systems.TryGet<Host::Haptics>();
    _time = systems.TryGet<Host::Time>();
    _requests = &systems.GetFilter<Inc<HapticComp>>();
    _cooldowns = &systems.GetFilter<Inc<HapticCooldownComp>>();
}

void HapticSystem::Run(Host::Ecs::Systems& systems) {
    auto& world = systems.GetWorld();
    auto& requests = systems.GetPool<HapticComp>();
    for (const auto entity : *_requests) {
        if (_haptics) _haptics->Play(requests.Get(entity).Haptic);
        world.DelEntity(entity); // the request entity holds nothing else
    }
    auto& cooldowns = systems.GetPool<HapticCooldownComp>();
    // Without a time service the delta is 0, so a running cooldown never ends.
    const float delta = _time ? _time->DeltaTime() : 0.0f;
    for (const auto entity : *_cooldowns) {
        HapticCooldownComp& cooldown = cooldowns.Get(entity);
        cooldown.Timer -= delta;
        // With a timer of 0.05 and a delta of 0.02, the component goes in the third frame.
        if (cooldown.Timer <= 0.0f) cooldowns.Del(entity);
    }
}

} // namespace Kestrine
