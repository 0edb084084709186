/*
 * Carries out AgentComp orders in three passes. The first two filters differ by NavAgentComp, so
 * an entity is moved either by its transform or through its navigation agent, not both; the third
 * pass switches off the agents of sleepers. Orders are read from hasTarget and targetPoint, and
 * isStopped is written back as the arrival report. An agent switched off in sleep is enabled again
 * by the second pass once its entity is awake and has an order.
 */
#include "characters/movement/AgentMoveSystem.h"

#include "characters/movement/MovementComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/spawn/SpawnComps.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

void AgentMoveSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _transformAgents =
        &systems.GetFilter<Inc<AgentComp, GameObjectComp>, Exc<SleepComp, BlockMovementComp, NavAgentComp>>();
    _navAgents = &systems.GetFilter<Inc<AgentComp, GameObjectComp, NavAgentComp>, Exc<SleepComp, BlockMovementComp>>();
    _sleepingNavAgents = &systems.GetFilter<Inc<NavAgentComp, SleepComp>>();
    _time = &systems.Get<Host::Time>();
}

void AgentMoveSystem::Run(Host::Ecs::Systems& systems) {
    auto& agents = _world->GetPool<AgentComp>();
    auto& objects = _world->GetPool<GameObjectComp>();
    auto& navAgents = _world->GetPool<NavAgentComp>();
    auto& obstacles = _world->GetPool<NavObstacleComp>();
    const float dt = _time->DeltaTime();

    for (Entity e : *_transformAgents) {
        AgentComp& agent = agents.Get(e);
        if (!agent.hasTarget) continue;
        Host::SceneObject* object = objects.Get(e).Transform.Get();
        if (!object) continue;
        Host::Transform& transform = object->GetTransform();
        const Host::Vector3 position = transform.Position();
        // Height is left out, so the character stays upright and a target on another level does
        // not keep it from arriving.
        const Host::Vector3 flat(agent.targetPoint.x - position.x, 0.0f, agent.targetPoint.z - position.z);
        if (Host::SqrMagnitude(flat) > 0.0f) transform.SetRotation(Host::LookRotation(flat));
        // With root motion only the facing is set here; position and isStopped are left as they
        // are.
        if (agent.rootMotion) continue;
        if (Host::SqrMagnitude(flat) > agent.stopDistance * agent.stopDistance) {
            agent.isStopped = false;
            // Forward is read after the turn above and therefore points at the target; speed 4 and
            // a frame of 0.5 move it by 2.
            transform.SetPosition(position + transform.Forward() * agent.speed * dt);
        } else {
            agent.isStopped = true;
        }
    }

    for (Entity e : *_navAgents) {
        AgentComp& agent = agents.Get(e);
        if (!agent.hasTarget) continue;
        Host::SceneObject* object = objects.Get(e).Transform.Get();
        Host::NavMeshAgent* navAgent = navAgents.Get(e).agent.Get();
        if (!object || !object->ActiveInHierarchy() || !navAgent) continue;
        // Keeps the agent from writing the transform itself, as the body is moved by other means.
        navAgent->SetUpdatePosition(false);
        if (!navAgent->Enabled()) {
            // Its own obstacle would push it away from where it stands.
            if (obstacles.Has(e))
                if (Host::NavMeshObstacle* obstacle = obstacles.Get(e).obstacle.Get()) obstacle->SetEnabled(false);
            navAgent->SetEnabled(true);
        }
        navAgent->SetDestination(agent.targetPoint);
        const Host::Vector3 offset = object->GetTransform().Position() - agent.targetPoint;
        // Unlike the transform pass, this distance includes height. Both sides are squared: with a
        // stopDistance of 2, an offset of 1.5 gives 2.25 < 4 and counts as stopped.
        agent.isStopped = Host::SqrMagnitude(offset) < agent.stopDistance * agent.stopDistance;
    }

    for (Entity e : *_sleepingNavAgents)
        if (Host::NavMeshAgent* navAgent = navAgents.Get(e).agent.Get()) navAgent->SetEnabled(false);
}

} // namespace Kestrine
