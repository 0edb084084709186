/*
 * Turns collision events into ApplyDestructionComp requests, and into health loss for cars that
 * have HealthComp. Run first finds the player and the car he sits in, then picks the events that
 * count and passes the pairs to Damage, which does all the writing. The request also marks a car
 * as handled, so later events in the same pass leave it alone.
 */
#include "vehicles/damage/CarDestructionSystem.h"

#include "characters/damage/DamageComps.h"
#include "characters/health/HealthComps.h"
#include "characters/shared/CharacterComps.h"
#include "core/config/GameConfig.h"
#include "core/data/ApplyDestructionComp.h"
#include "core/data/FractureComp.h"
#include "core/data/HealthComp.h"
#include "core/data/PlayerComp.h"
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "core/physics/EcsPhysicsExtensions.h"
#include "core/physics/PhysicsEventComps.h"
#include "vehicles/car/CarDamageComps.h"

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Inc;

void CarDestructionSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _collisions = &systems.GetFilter<Inc<OnCollisionEnterEvent>>();
    _drivers = &systems.GetFilter<Inc<InCarComp, PlayerComp>>();
    _config = systems.TryGet<GameConfig>();
    if (!_config) _config = &DefaultGameConfig();
    _bus = systems.TryGet<EventBus>();
}

void CarDestructionSystem::Damage(Entity car, Entity dealer, Entity player, Entity playerCar,
                                  const OnCollisionEnterEvent& event) {
    auto& requests = _world->GetPool<ApplyDestructionComp>();
    // A car is damaged at most once a frame.
    if (requests.Has(car)) return;
    const float speed = glm::length(event.Collision.relativeVelocity);
    ApplyDestructionComp& request = requests.Add(car);
    request.point = event.Collision.contacts[0].point;
    request.radius = _config->carRelativeVelocityDestructionRadius(speed);
    auto& healths = _world->GetPool<HealthComp>();
    if (!healths.Has(car)) return;
    const float x = _config->carRelativeVelocityDamage(speed);
    auto& lasts = _world->GetPool<LastDamageComp>();
    LastDamageComp& last = lasts.Has(car) ? lasts.Get(car) : lasts.Add(car);
    last.Reason = EDamageReasonType::CarCollision;
    last.Damage = x;
    // The player is the dealer when his own car does the damage.
    const Entity credited = player >= 0 && dealer == playerCar ? player : dealer;
    last.DealerEntity = _world->PackEntity(credited);
    healths.Get(car).health -= x;
    if (_bus) {
        // The event carries the dealing entity itself, even where LastDamageComp credits the
        // player.
        DamageEvent& damage = _bus->NewEvent<DamageEvent>();
        damage.dealerId = dealer;
        damage.takerId = car;
        damage.damage = x;
    }
    // Of the damaged cars, just the one the player sits in gets a bar update; a pending update has
    // ShowTime set back to 0 instead of a second Add.
    if (car != playerCar || !_world->GetPool<HpBarComp>().Has(car)) return;
    auto& updates = _world->GetPool<HpBarUpdateComp>();
    if (updates.Has(car))
        updates.Get(car).ShowTime = 0;
    else
        updates.Add(car);
}

void CarDestructionSystem::Run(Host::Ecs::Systems&) {
    // Both stay -1 when no player sits in a car that still exists. With several such players the
    // last one in the filter counts.
    Entity player = -1, playerCar = -1;
    auto& seats = _world->GetPool<InCarComp>();
    for (Entity e : *_drivers) {
        Entity car = 0;
        if (!_world->Unpack(seats.Get(e).PackedCarEntity, car)) continue;
        player = e;
        playerCar = car;
    }
    auto& events = _world->GetPool<OnCollisionEnterEvent>();
    auto& destructs = _world->GetPool<CanDestructComp>();
    auto& requests = _world->GetPool<ApplyDestructionComp>();
    auto& cars = _world->GetPool<CarComp>();
    auto& fractures = _world->GetPool<FractureComp>();
    for (Entity ev : *_collisions) {
        const OnCollisionEnterEvent& event = events.Get(ev);
        // Damage reads contacts[0] unchecked, so events without contact points must be dropped
        // here.
        if (!EcsPhysicsExtensions::IsValid(event) || event.Collision.contacts.empty()) continue;
        const Entity sender = event.SenderMonoEntity.Get()->Entity();
        const Entity other = event.ColliderMonoEntity.Get()->Entity();
        if (!destructs.Has(sender) || requests.Has(sender) || !cars.Has(sender)) continue;
        if (cars.Has(other)) {
            // Both cars suffer from one event. If the player's car 7 hits car 9, the first call
            // credits the player for 9 and the second credits 9 for 7. Should car 9 report the
            // same hit, its event finds the request and is skipped.
            Damage(other, sender, player, playerCar, event);
            Damage(sender, other, player, playerCar, event);
        } else if (fractures.Has(other)) {
            Damage(sender, other, player, playerCar, event);
        }
    }
}

} // namespace Kestrine
