/*
 * Walks entities along their patrol points by writing orders, not by moving them: walkers get an
 * AgentComp target, cars a forced target position. Each run counts down the standing time, then
 * aims at the current point, and on arrival stores that point's waiting time and lets ChooseNext
 * pick the next index. Battle, ragdoll and panic pause a patrol with its state kept. PatrolLink
 * checks the data of a patrol before adding it.
 */
#include "characters/movement/PatrolSystem.h"

#include "characters/movement/MovementComps.h"
#include "characters/shared/CharacterComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "host/log/Log.h"
#include "host/random/IRandom.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"

#include <algorithm>

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

void PatrolSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _walking = &systems.GetFilter<Inc<PatrolComp, AgentComp>, Exc<InBattleComp, ActiveRagDollComp, PanicComp>>();
    _cars = &systems.GetFilter<Inc<PatrolComp, AiCarComp>, Exc<InBattleComp, ActiveRagDollComp, PanicComp>>();
    _time = &systems.Get<Host::Time>();
    _random = &systems.Get<Host::IRandom>();
}

void PatrolSystem::ChooseNext(PatrolComp& patrol, Host::IRandom& random) {
    const int count = static_cast<int>(patrol.points.size());
    if (count == 0) return;
    auto draw = [&] { return random.Range(0, count); };
    if (!patrol.randomWalk) {
        const int next = patrol.currentIndex + 1;
        // With 3 points the index goes 0, 1, 2 and then back to 0 when looping; otherwise it stays
        // at 2.
        patrol.currentIndex = next < count ? next : (patrol.loop ? 0 : count - 1);
    } else if (patrol.loop) {
        patrol.currentIndex = draw();
    } else if (static_cast<int>(patrol.visitedPoints.size()) < count) {
        int index = draw();
        // Draws until an unvisited index comes up. One must exist, because the list holds fewer
        // entries than there are points.
        while (std::find(patrol.visitedPoints.begin(), patrol.visitedPoints.end(), index) != patrol.visitedPoints.end())
            index = draw();
        patrol.currentIndex = index;
        patrol.visitedPoints.push_back(index);
    } else {
        // After a full round the patrol stays at the last point drawn. The list cannot be empty
        // here, as count is above 0.
        patrol.currentIndex = patrol.visitedPoints.back();
    }
}

void PatrolSystem::Run(Host::Ecs::Systems& systems) {
    auto& patrols = _world->GetPool<PatrolComp>();
    auto& agents = _world->GetPool<AgentComp>();
    auto& cars = _world->GetPool<AiCarComp>();
    auto& objects = _world->GetPool<GameObjectComp>();
    const float dt = _time->DeltaTime();

    // A route whose index is off its points is not walked (checked when
    // content makes it; this guards routes made by code).
    auto current = [](PatrolComp& patrol) -> const PatrolPoint* {
        if (patrol.currentIndex < 0 || patrol.currentIndex >= static_cast<int>(patrol.points.size())) return nullptr;
        return &patrol.points[static_cast<size_t>(patrol.currentIndex)];
    };
    // Returns false and leaves sqr alone when there is no scene object, so such an entity keeps
    // its order but does not arrive. The result is squared, and so are the limits it is compared
    // with.
    auto distanceTo = [&](Entity e, const Host::Vector3& point, float& sqr) {
        if (!objects.Has(e)) return false;
        const Host::SceneObject* object = objects.Get(e).Transform.Get();
        if (!object) return false;
        sqr = Host::SqrMagnitude(object->GetTransform().Position() - point);
        return true;
    };

    for (Entity e : *_walking) {
        PatrolComp& patrol = patrols.Get(e);
        patrol.standTime -= dt;
        // While standing, no order is written, so the hasTarget cleared on arrival stays false. A
        // wait of 2 with frames of 0.5 ends on the fourth run.
        if (patrol.standTime > 0) continue;
        const PatrolPoint* point = current(patrol);
        if (!point) continue;
        AgentComp& agent = agents.Get(e);
        agent.speed = point->speed;
        agent.hasTarget = true;
        agent.targetPoint = point->position;
        float sqr = 0;
        if (distanceTo(e, point->position, sqr) && sqr <= kReachedWalking) {
            agent.hasTarget = false;
            // The waiting time has to be taken before ChooseNext changes the index, as it belongs
            // to the point just reached.
            patrol.standTime = point->time;
            ChooseNext(patrol, *_random);
        }
    }

    for (Entity e : *_cars) {
        PatrolComp& patrol = patrols.Get(e);
        AiCarComp& car = cars.Get(e);
        // Set before the standing check, so a waiting car keeps its forced position, still the
        // point it reached.
        car.HasForcedTargetPosition = true;
        patrol.standTime -= dt;
        if (patrol.standTime > 0) continue;
        const PatrolPoint* point = current(patrol);
        if (!point) continue;
        car.ForcedTargetPosition = point->position;
        float sqr = 0;
        if (distanceTo(e, point->position, sqr) && sqr <= kReachedCar) {
            patrol.standTime = point->time;
            ChooseNext(patrol, *_random);
        }
    }
}

void PatrolLink::Make(Host::Ecs::World& world, Host::Ecs::Entity entity) {
    const std::string where = Object().Path();
    if (value.points.empty()) {
        Host::Log::Error("PatrolLink on " + where + ": no patrol points; the patrol is left out");
        return;
    }
    // Corrections go into a copy, so the link's own value stays as it was loaded.
    PatrolComp checked = value;
    const int count = static_cast<int>(checked.points.size());
    if (checked.currentIndex < 0 || checked.currentIndex >= count) {
        Host::Log::Warning("PatrolLink on " + where + ": currentIndex " + std::to_string(checked.currentIndex) +
                           " is outside the " + std::to_string(count) + " points; starting at 0");
        checked.currentIndex = 0;
    }
    // Stray indices would count towards a full round and end the random walk early: with 3 points,
    // {1, 7} becomes {1}.
    std::erase_if(checked.visitedPoints, [count](int index) { return index < 0 || index >= count; });
    auto& pool = world.GetPool<PatrolComp>();
    // A patrol the entity already has is kept, with its progress.
    if (pool.Has(entity)) return;
    pool.Add(entity) = checked;
}

} // namespace Kestrine
