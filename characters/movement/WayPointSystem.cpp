/*
 * Sets walking targets in two passes. First, a trigger entry sends the walker on to one of the
 * next points of the waypoint it entered; then each NeedsClosestWayPoint mark sends its character
 * to the nearest waypoint. Both passes write targetPoint and hasTarget of AgentComp, so the second
 * one wins for a character found in both. A calm walker's branch is drawn at random, a panicking
 * one's is worked out from the player's position. Init fetches the filters that Run walks, so it
 * must come first.
 */
#include "characters/movement/WayPointSystem.h"

#include "characters/movement/MovementComps.h"
#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/physics/EcsPhysicsExtensions.h"
#include "core/physics/PhysicsEventComps.h"
#include "host/random/IRandom.h"
#include "host/scene/SceneObject.h"

#include <algorithm>
#include <limits>

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

void WayPointSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _random = &systems.Get<Host::IRandom>();
    _enters = &systems.GetFilter<Inc<OnTriggerEnterEvent>>();
    // The mark of a dead character is not served, since the filter leaves out DeadComp.
    _closest = &systems.GetFilter<Inc<NeedsClosestWayPoint, GameObjectComp>, Exc<DeadComp>>();
    _wayPoints = &systems.GetFilter<Inc<WayPointComp, GameObjectComp>>();
    _players = &systems.GetFilter<Inc<PlayerComp, GameObjectComp>>();
}

void WayPointSystem::Run(Host::Ecs::Systems& systems) {
    auto& events = _world->GetPool<OnTriggerEnterEvent>();
    auto& wayPoints = _world->GetPool<WayPointComp>();
    auto& agents = _world->GetPool<AgentComp>();
    auto& objects = _world->GetPool<GameObjectComp>();
    auto& inBattle = _world->GetPool<InBattleComp>();
    auto& ignoring = _world->GetPool<IgnoreWayPointComp>();
    auto& players = _world->GetPool<PlayerComp>();
    auto& panics = _world->GetPool<PanicComp>();

    for (Entity event : *_enters) {
        const OnTriggerEnterEvent& enter = events.Get(event);
        // Must stay ahead of the Entity() calls below, which go through both links of the event.
        if (!EcsPhysicsExtensions::IsValid(enter)) continue;
        const Entity sender = enter.SenderMonoEntity->Entity();
        const Entity walker = enter.ColliderMonoEntity->Entity();
        if (!wayPoints.Has(sender) || !agents.Has(walker)) continue;
        // A walker in battle or told to ignore waypoints keeps the target it has.
        if (inBattle.Has(walker) || ignoring.Has(walker) || players.Has(walker)) continue;
        const WayPointComp& wayPoint = wayPoints.Get(sender);
        // An empty list has to stop here, because an element is read below whichever way the index
        // is chosen.
        if (wayPoint.disabled || wayPoint.nextPoints.empty()) continue;

        const int count = static_cast<int>(wayPoint.nextPoints.size());
        int chosen = 0;
        if (!panics.Has(walker)) {
            chosen = _random->Range(0, count);
        } else {
            const Host::SceneObject* own = enter.SenderGameObject.Get();
            const Host::Vector3 w = own ? own->GetTransform().Position() : Host::Vector3(0.0f);
            Host::Vector3 p(0.0f);
            for (Entity player : *_players) {
                if (const Host::SceneObject* object = objects.Get(player).Transform.Get())
                    p = object->GetTransform().Position();
                break;
            }
            // u points from the waypoint to the player, so the branch with the smallest dot
            // product leads away from him. With the player due east, branches to the east, north
            // and west give 1, 0 and -1, and west is chosen.
            const Host::Vector3 u = Host::Normalized(p - w);
            // Starting at 1 with a strict comparison keeps index 0 when no branch scores lower,
            // and the earlier one of two equal branches.
            float best = 1.0f;
            for (int i = 0; i < count; ++i) {
                const Host::SceneObject* next = wayPoint.nextPoints[static_cast<size_t>(i)].Get();
                if (!next) continue;
                const float dot = glm::dot(u, Host::Normalized(next->GetTransform().Position() - w));
                if (dot < best) {
                    best = dot;
                    chosen = i;
                }
            }
        }
        const Host::SceneObject* target = wayPoint.nextPoints[static_cast<size_t>(chosen)].Get();
        if (!target) continue; // a next point that was destroyed leaves the order as it is
        AgentComp& agent = agents.Get(walker);
        agent.targetPoint = target->GetTransform().Position();
        agent.hasTarget = true;
    }

    auto& needs = _world->GetPool<NeedsClosestWayPoint>();
    for (Entity e : *_closest) {
        const Host::SceneObject* object = objects.Get(e).Transform.Get();
        if (object && agents.Has(e)) {
            const Host::Vector3 from = object->GetTransform().Position();
            // Any finite distance beats infinity, so the first waypoint with an object is taken
            // and later ones must be nearer. Squared distances rank the same as real ones.
            float best = std::numeric_limits<float>::infinity();
            for (Entity point : *_wayPoints) {
                const Host::SceneObject* wayObject = objects.Get(point).Transform.Get();
                if (!wayObject) continue;
                const float distance = Host::SqrMagnitude(wayObject->GetTransform().Position() - from);
                if (distance < best) {
                    best = distance;
                    agents.Get(e).targetPoint = wayObject->GetTransform().Position();
                    agents.Get(e).hasTarget = true;
                }
            }
        }
        // Removed even when no waypoint was found: a mark gets one try, and the old target then
        // stays.
        needs.Del(e);
    }
}

} // namespace Kestrine
