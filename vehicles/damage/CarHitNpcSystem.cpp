/*
 * Sorts contacts between people and cars into hard hits and soft pushes. A collision event at
 * carHitSpeedLimit or above gives the person ActiveRagDollComp and SleepComp at once, with a panic
 * command and damage if he was not already down; a weaker one opens an InContactWithCar. Exit
 * events close that contact, and the last loop ages the ones left and calls Fall when the push has
 * lasted. Exits come before that loop so that a contact ended this frame is no longer aged.
 */
#include "vehicles/damage/CarHitNpcSystem.h"

#include "characters/damage/DamageComps.h"
#include "characters/health/HealthComps.h"
#include "characters/shared/CharacterComps.h"
#include "characters/shared/CombatComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/bridge/MonoLink.h"
#include "core/config/GameConfig.h"
#include "core/data/HealthComp.h"
#include "core/data/PlayerComp.h"
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "core/physics/EcsPhysicsExtensions.h"
#include "core/physics/PhysicsEventComps.h"
#include "core/spawn/SpawnComps.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/physics/Rigidbody.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"
#include "vehicles/car/CarDamageComps.h"

#include <algorithm>
#include <cmath>

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Inc;

namespace {

// Height is ignored: a velocity of (3, 9, 4) counts as 5, so falling or bouncing does not pass for
// being pushed.
float FlatSpeed(const Host::Rigidbody& body) {
    const Host::Vector3 v = body.Velocity();
    return std::sqrt(v.x * v.x + v.z * v.z);
}

} // namespace

void CarHitNpcSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _ragdolled = &systems.GetFilter<Inc<InContactWithCar, ActiveRagDollComp>>();
    _enters = &systems.GetFilter<Inc<OnCollisionEnterEvent>>();
    _exits = &systems.GetFilter<Inc<OnCollisionExitEvent>>();
    _contacts = &systems.GetFilter<Inc<InContactWithCar>>();
    _config = systems.TryGet<GameConfig>();
    if (!_config) _config = &DefaultGameConfig();
    _time = systems.TryGet<Host::Time>();
    _bus = systems.TryGet<EventBus>();
}

void CarHitNpcSystem::Fall(Entity person, float ragdollTime) {
    auto& ragdolls = _world->GetPool<ActiveRagDollComp>();
    (ragdolls.Has(person) ? ragdolls.Get(person) : ragdolls.Add(person)).Time = ragdollTime;
    auto& sleeps = _world->GetPool<SleepComp>();
    // SleepComp is replaced, while a running ragdoll just has its Time set; both then get
    // ragdollTime.
    sleeps.Del(person);
    sleeps.Add(person).Time = ragdollTime;
}

void CarHitNpcSystem::Run(Host::Ecs::Systems&) {
    auto& contacts = _world->GetPool<InContactWithCar>();
    // A person already down starts the push time afresh, otherwise a car still pushing him could
    // call Fall again on each run and keep him down.
    for (Entity e : *_ragdolled) contacts.Get(e).Time = 0;

    auto& enters = _world->GetPool<OnCollisionEnterEvent>();
    auto& humans = _world->GetPool<HumanComp>();
    auto& cars = _world->GetPool<CarComp>();
    auto& players = _world->GetPool<PlayerComp>();
    auto& objects = _world->GetPool<GameObjectComp>();
    auto& ragdolls = _world->GetPool<ActiveRagDollComp>();
    auto& healths = _world->GetPool<HealthComp>();
    // Impulse is divided by this step, so without a Time object it is 0.02 and not 0.
    const float fixedStep = _time ? static_cast<float>(_time->FixedDeltaTime()) : 0.02f;
    for (Entity ev : *_enters) {
        const OnCollisionEnterEvent& event = enters.Get(ev);
        if (!EcsPhysicsExtensions::IsValid(event)) continue;
        const Entity person = event.SenderMonoEntity.Get()->Entity();
        const Entity car = event.ColliderMonoEntity.Get()->Entity();
        // The sender must be the person. The same hit reported with the car as sender is dropped
        // here, so it does not count twice.
        if (!humans.Has(person) || !cars.Has(car)) continue;
        const CarComp& carComp = cars.Get(car);
        const Host::SceneObject* carObject = objects.Has(car) ? objects.Get(car).GameObject.Get() : nullptr;
        const Host::SceneObject* personObject = objects.Has(person) ? objects.Get(person).GameObject.Get() : nullptr;
        const Host::Collision& collision = event.Collision;
        // These hold when the event has no contact points: the car's forward axis as the normal
        // and the person's position as the point.
        Host::Vector3 n = carObject ? carObject->GetTransform().Forward() : Host::Vector3(0, 0, 1);
        Host::Vector3 p = personObject ? personObject->GetTransform().Position() : Host::Vector3(0.0f);
        if (!collision.contacts.empty()) {
            n = collision.contacts[0].normal;
            p = collision.contacts[0].point;
        }
        const bool isPlayer = players.Has(person);
        const float r = isPlayer ? _config->playerRagDollTime : _config->npcRagDollTime;
        const Host::Rigidbody* carBody = carComp.rigidbody.Get();
        const Host::Vector3 carVelocity = carBody ? carBody->Velocity() : Host::Vector3(0.0f);
        // The closing speed along the contact normal is t, and u is the car's own speed along it.
        // Someone who runs at 6 into a parked car has t 6 but u 0, so the smaller value is 0 and
        // stays under a limit above 0. A car grazing past at right angles to the normal also has u
        // 0.
        const float t = glm::dot(n, collision.relativeVelocity);
        const float u = std::abs(glm::dot(n, carVelocity));
        if (std::min(t, u) >= _config->carHitSpeedLimit) {
            // A person already down takes no second damage, which also covers several events from
            // one crash; his ragdoll time just starts again.
            if (!ragdolls.Has(person)) {
                ActiveRagDollComp& ragdoll = ragdolls.Add(person);
                ragdoll.Time = r;
                // The lift grows with the crash: a relative speed of 10 adds 2 upwards to the
                // car's velocity.
                ragdoll.Direction =
                    Host::Vector3(0, 1, 0) * (0.2f * glm::length(collision.relativeVelocity)) + carVelocity;
                // A closing speed of 8 with a step of 0.02 gives 400.
                ragdoll.Impulse = t / fixedStep;
                PanicCommandComp& panic = _world->GetPool<PanicCommandComp>().Add(_world->NewEntity());
                panic.Position = p;
                panic.Radius = _config->playerConfig.actRadius;
                if (healths.Has(person)) {
                    // Damage uses the whole relative speed, not just the part along the normal
                    // that decided the hit.
                    const float d = _config->carHitSpeedNpcDamageMult(glm::length(collision.relativeVelocity));
                    auto& lasts = _world->GetPool<LastDamageComp>();
                    // The dealer is left as it was.
                    LastDamageComp& last = lasts.Has(person) ? lasts.Get(person) : lasts.Add(person);
                    last.Damage = d;
                    last.Reason = EDamageReasonType::CarCollision;
                    healths.Get(person).health -= d;
                    if (_bus) {
                        DamageEvent& damage = _bus->NewEvent<DamageEvent>();
                        damage.dealerId = car;
                        damage.takerId = person;
                        damage.damage = d;
                    }
                    auto& updates = _world->GetPool<HpBarUpdateComp>();
                    if (_world->GetPool<HpBarComp>().Has(person) && !updates.Has(person)) updates.Add(person);
                    if (isPlayer && _bus) _bus->NewEventSingleton<HealthChangeEvent>();
                    // A longer block is kept: with 5 left and blockHealthRegenTime at 3 it stays
                    // 5.
                    auto& blocks = _world->GetPool<BlockHealthRegenComp>();
                    if (blocks.Has(person))
                        blocks.Get(person).Time = std::max(blocks.Get(person).Time, _config->blockHealthRegenTime);
                    else
                        blocks.Add(person).Time = _config->blockHealthRegenTime;
                    auto& effects = _world->GetPool<PlayDamageEffectComp>();
                    if (!effects.Has(person)) effects.Add(person).point = p;
                }
            } else {
                ragdolls.Get(person).Time = r;
            }
            auto& sleeps = _world->GetPool<SleepComp>();
            sleeps.Del(person);
            sleeps.Add(person).Time = r;
            continue;
        }
        if (isPlayer) continue;
        if (!contacts.Has(person)) {
            InContactWithCar& contact = contacts.Add(person);
            if (personObject)
                if (const Host::Rigidbody* body = personObject->GetBehaviour<Host::Rigidbody>())
                    contact.Rigidbody = HandleOf(*body);
            contact.CarRigidbody = carComp.rigidbody;
            contact.CarEntity = car;
            contact.PackedCarEntity = _world->PackEntity(car);
        } else {
            // A second car's push keeps the first car's id.
            InContactWithCar& contact = contacts.Get(person);
            contact.CarRigidbody = carComp.rigidbody;
            contact.Time = 0;
        }
    }

    auto& exits = _world->GetPool<OnCollisionExitEvent>();
    for (Entity ev : *_exits) {
        const OnCollisionExitEvent& event = exits.Get(ev);
        if (!EcsPhysicsExtensions::IsValid(event)) continue;
        const Entity person = event.SenderMonoEntity.Get()->Entity();
        const Entity car = event.ColliderMonoEntity.Get()->Entity();
        if (!contacts.Has(person) || !cars.Has(car)) continue;
        Entity named = 0;
        // The contact is removed only when the car it names leaves; another car pulling away does
        // not end it.
        if (_world->Unpack(contacts.Get(person).PackedCarEntity, named) && named == car) contacts.Del(person);
    }

    const float dt = _time ? static_cast<float>(_time->DeltaTime()) : 0.0f;
    for (Entity e : *_contacts) {
        InContactWithCar& contact = contacts.Get(e);
        contact.Time += dt;
        // At 50 frames a second, 0.6 takes about 30 frames.
        if (contact.Time < NpcPushRagdollTime) continue;
        // Someone who hardly moves is not being pushed along. Time keeps its value, so he falls in
        // the first later frame in which both speed checks pass. A body that no longer resolves
        // counts as passing.
        if (const Host::Rigidbody* body = contact.Rigidbody.Get(); body && FlatSpeed(*body) < 2.0f) continue;
        if (const Host::Rigidbody* body = contact.CarRigidbody.Get();
            body && FlatSpeed(*body) < _config->carHitSpeedLimit)
            continue;
        Fall(e, players.Has(e) ? _config->playerRagDollTime : _config->npcRagDollTime);
    }
}

} // namespace Kestrine
