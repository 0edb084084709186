/*
 * Turns collision events into haptic requests for cars with a player inside. Run matches each
 * event's sender to the car packed in a player's InCarComp, then compares the relative speed of
 * the hit with the configured threshold. A hit at or above it creates a new HapticComp entity and
 * puts the cooldown on the car itself.
 */
#include "vehicles/haptics/CarCollisionHapticSystem.h"

#include "characters/shared/CharacterComps.h"
#include "core/bridge/MonoEntity.h"
#include "core/config/GameConfig.h"
#include "core/data/PlayerComp.h"
#include "core/haptics/HapticComps.h"
#include "core/physics/EcsPhysicsExtensions.h"
#include "core/physics/PhysicsEventComps.h"
#include "host/ecs/World.h"
#include "host/math/Math.h"

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Inc;

void CarCollisionHapticSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _collisions = &systems.GetFilter<Inc<OnCollisionEnterEvent>>();
    _seated = &systems.GetFilter<Inc<PlayerComp, InCarComp>>();
    _config = &systems.Get<GameConfig>();
}

void CarCollisionHapticSystem::Run(Host::Ecs::Systems&) {
    if (_collisions->GetEntitiesCount() == 0 || _seated->GetEntitiesCount() == 0) return;
    const CarHapticConfig& settings = _config->hapticConfig.CarHaptic;
    auto& events = _world->GetPool<OnCollisionEnterEvent>();
    auto& seats = _world->GetPool<InCarComp>();
    auto& cooldowns = _world->GetPool<HapticCooldownComp>();
    auto& requests = _world->GetPool<HapticComp>();
    for (Entity e : *_collisions) {
        const OnCollisionEnterEvent& event = events.Get(e);
        // Must come before the sender is dereferenced on the next line.
        if (!EcsPhysicsExtensions::IsValid(event)) continue;
        const Entity car = event.SenderMonoEntity.Get()->Entity();
        for (Entity player : *_seated) {
            Entity seat = -1;
            // A seat whose car no longer exists fails to unpack and is passed over.
            if (!_world->Unpack(seats.Get(player).PackedCarEntity, seat) || seat != car || cooldowns.Has(car)) continue;
            if (glm::length(event.Collision.relativeVelocity) >= settings.SpeedThreshold) {
                requests.Add(_world->NewEntity()).Haptic = settings.HitPreset;
                // Added at once, so a second hit of the same car in this run asks for nothing.
                cooldowns.Add(car).Timer = settings.Cooldown;
            }
            break; // the first player in this car decides, fast or slow
        }
    }
}

} // namespace Kestrine
