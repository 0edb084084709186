/*
 * Steers followers by writing target point, speed and stop distance into their AgentComp, and
 * seats them in the target's car or takes them out. Run keeps a fixed order: expired timers become
 * stop requests, the remaining followers are steered, then stopped ones leave their car and lose
 * AgentFollowComp. A timer that runs out therefore ends the following in the same frame. InCarComp
 * holds the seated state; GetIn adds it and ExitCar removes it.
 */
#include "characters/follow/AgentFollowSystem.h"

#include "characters/movement/MovementComps.h"
#include "characters/shared/CharacterComps.h"
#include "characters/shared/CombatComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

void AgentFollowSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _timers = &systems.GetFilter<Inc<AgentFollowComp, FollowTimerComp>, Exc<AgentStopFollowComp>>();
    _followers =
        &systems
             .GetFilter<Inc<AgentFollowComp, AgentComp, GameObjectComp>, Exc<ActiveRagDollComp, AgentStopFollowComp>>();
    _stops = &systems.GetFilter<Inc<AgentFollowComp, AgentStopFollowComp>>();
    _time = &systems.Get<Host::Time>();
}

void AgentFollowSystem::Run(Host::Ecs::Systems&) {
    const float dt = _time->DeltaTime();
    auto& timers = _world->GetPool<FollowTimerComp>();
    auto& stops = _world->GetPool<AgentStopFollowComp>();
    for (Entity e : *_timers) {
        FollowTimerComp& timer = timers.Get(e);
        timer.Time -= dt;
        if (timer.Time > 0) continue;
        timers.Del(e);
        // No second stop request can be added here, as the filter leaves out entities that already
        // have one.
        stops.Add(e);
    }

    for (Entity e : *_followers) Follow(e, dt);

    auto& follows = _world->GetPool<AgentFollowComp>();
    for (Entity e : *_stops) {
        // ExitCar reads StopDistance from AgentFollowComp, so it has to run before that component
        // is deleted.
        ExitCar(e);
        follows.Del(e);
    }
}

bool AgentFollowSystem::Resolve(const Host::Ecs::PackedEntity& packed, Entity& e) const {
    return _world->Unpack(packed, e);
}

void AgentFollowSystem::Follow(Entity e, float dt) {
    AgentFollowComp& follow = _world->GetPool<AgentFollowComp>().Get(e);
    auto& objects = _world->GetPool<GameObjectComp>();
    Entity target = 0;
    const Host::SceneObject* targetObject = nullptr;
    if (Resolve(follow.FollowEntity, target) && objects.Has(target)) targetObject = objects.Get(target).Transform.Get();
    const Host::SceneObject* self = objects.Get(e).Transform.Get();
    if (!targetObject || !self) {
        // With no target the stored distance becomes the largest float, so the first measurement
        // after the target returns looks like a big change and restarts the stuck timer.
        follow.LastFollowDistanceSqr = std::numeric_limits<float>::max();
        return;
    }

    if (const auto key = std::make_pair(e, _world->GetEntityGen(e)); !_chasers.contains(key)) _chasers.insert(key);
    AgentComp& agent = _world->GetPool<AgentComp>().Get(e);
    const Host::Vector3 targetAt = targetObject->GetTransform().Position();
    agent.speed = follow.FollowSpeed;
    agent.stopDistance = follow.StopDistance;
    agent.targetPoint = targetAt;

    const float d2 = Host::SqrMagnitude(targetAt - self->GetTransform().Position());
    const float previous = follow.LastFollowDistanceSqr;
    follow.LastFollowDistanceSqr = d2;
    agent.hasTarget = d2 >= follow.StopDistance * follow.StopDistance;
    // The outer limit counts only if it exceeds StopDistance. With StopDistance 2 and
    // FollowDistance 10 the agent walks while d2 is between 4 and 100; with FollowDistance 0 it
    // walks from any distance of 2 or more.
    if (follow.FollowDistance > follow.StopDistance)
        agent.hasTarget = agent.hasTarget && d2 <= follow.FollowDistance * follow.FollowDistance;

    // The change is in squared distance, so the same step weighs less up close: 0.02 nearer from 3
    // away changes it by about 0.12 and counts as stuck, from 10 away by about 0.4 and does not.
    if (std::abs(previous - d2) < StuckDeltaThresh)
        follow.StuckTimer -= dt;
    else
        follow.StuckTimer = StuckTime;

    auto& seats = _world->GetPool<InCarComp>();
    Entity targetCar = 0;
    const bool targetSeated = seats.Has(target) && Resolve(seats.Get(target).PackedCarEntity, targetCar);
    if (targetSeated && !seats.Has(e) &&
        (follow.RequreCarReferenceId.empty() || CarMatches(targetCar, follow.RequreCarReferenceId))) {
        agent.stopDistance = 0;
        agent.targetPoint = targetAt;
        const float near = std::max(follow.StopDistance, MinCarInDistance);
        // A follower boards within 2 units, or within its StopDistance if that is larger. Beyond
        // that, up to 4 units, it boards only once StuckTimer has run out, for instance when
        // something blocks the way to the car.
        if ((follow.StuckTimer <= 0 && d2 < StuckCarInDistance * StuckCarInDistance) || d2 < near * near)
            GetIn(e, targetCar);
    }

    if (seats.Has(e)) {
        Entity car = 0;
        const bool carAlive = Resolve(seats.Get(e).PackedCarEntity, car);
        const bool carDead = !carAlive || _world->GetPool<DeadComp>().Has(car);
        // LockInCar keeps a follower seated when the target gets out, but not in a dead or
        // vanished car.
        if (carDead || (!seats.Has(target) && !follow.LockInCar)) ExitCar(e);
    }
}

bool AgentFollowSystem::CarMatches(Entity car, const std::string& id) {
    auto& references = _world->GetPool<ReferenceIdComp>();
    return _world->GetPool<CarComp>().Has(car) && !_world->GetPool<DeadComp>().Has(car) && references.Has(car) &&
           references.Get(car).Id == id;
}

void AgentFollowSystem::GetIn(Entity follower, Entity car) {
    auto& objects = _world->GetPool<GameObjectComp>();
    Host::SceneObject* self = objects.Get(follower).Transform.Get();
    Host::SceneObject* carObject = objects.Has(car) ? objects.Get(car).Transform.Get() : nullptr;
    if (!self || !carObject) return;
    InCarComp& seat = _world->GetPool<InCarComp>().Add(follower);
    seat.CarEntity = car;
    seat.PackedCarEntity = _world->PackEntity(car);
    self->SetActive(false);
    self->SetParent(carObject, true);
    self->GetTransform().SetLocalPosition(Host::Vector3(0.0f));
    auto& blocks = _world->GetPool<BlockMovementComp>();
    BlockMovementComp& block = blocks.Has(follower) ? blocks.Get(follower) : blocks.Add(follower);
    block.Delete = false;
    // The longest possible delay, so that the block lasts until ExitCar deletes it.
    block.Delay = std::numeric_limits<float>::max();
    ++_boarded;
}

void AgentFollowSystem::ExitCar(Entity follower) {
    auto& seats = _world->GetPool<InCarComp>();
    if (!seats.Has(follower)) return;
    auto& objects = _world->GetPool<GameObjectComp>();
    Entity car = 0;
    const Host::SceneObject* carObject = nullptr;
    if (Resolve(seats.Get(follower).PackedCarEntity, car) && objects.Has(car))
        carObject = objects.Get(car).Transform.Get();
    if (Host::SceneObject* self = objects.Has(follower) ? objects.Get(follower).Transform.Get() : nullptr) {
        const Host::Vector3 carAt = carObject ? carObject->GetTransform().Position() : self->GetTransform().Position();
        self->SetParent(nullptr, true);
        self->SetActive(true);
        self->GetTransform().SetPosition(carAt + Host::Vector3(1, 0, 0));
    }
    seats.Del(follower);
    _world->GetPool<BlockMovementComp>().Del(follower);
    auto& agents = _world->GetPool<AgentComp>();
    // Walking to a car sets stopDistance to 0; the follower's own value is put back here, since a
    // stopped follower gets no further Follow call.
    if (agents.Has(follower))
        agents.Get(follower).stopDistance = _world->GetPool<AgentFollowComp>().Get(follower).StopDistance;
}

} // namespace Kestrine
