// Movement orders and the order writers' data: agents, navigation agents and
// obstacles, waypoints and patrols.
#pragma once

#include "core/bridge/MonoLink.h"
#include "host/math/Math.h"
#include "host/nav/NavMeshAgent.h"
#include "host/nav/NavMeshObstacle.h"
#include "host/scene/ObjectHandle.h"

#include <vector>

namespace Kestrine {

struct AgentComp {
    float speed = 0;
    float originalSpeed = 0;
    bool rootMotion = false;
    bool hasTarget = false;
    bool isStopped = false;
    Host::Vector3 targetPoint{0.0f};
    float stopDistance = 0;
    template <class V>
    void Fields(V& v) {
        v("speed", speed);
        v("originalSpeed", originalSpeed);
        v("rootMotion", rootMotion);
        v("hasTarget", hasTarget);
        v("isStopped", isStopped);
        v("targetPoint", targetPoint);
        v("stopDistance", stopDistance);
    }
};

struct NavAgentComp {
    Host::ComponentHandle<Host::NavMeshAgent> agent;
    template <class V>
    void Fields(V& v) {
        v("agent", agent);
    }
};

struct NavObstacleComp {
    Host::ComponentHandle<Host::NavMeshObstacle> obstacle;
    template <class V>
    void Fields(V& v) {
        v("obstacle", obstacle);
    }
};

struct WayPointComp {
    std::vector<Host::ObjectHandle> nextPoints;
    bool disabled = false;
    template <class V>
    void Fields(V& v) {
        v("nextPoints", nextPoints);
        v("disabled", disabled);
    }
};

struct NeedsClosestWayPoint {};
struct IgnoreWayPointComp {};
// A character that must not walk. Target detection schedules its removal
// (Delete, after Delay seconds); a follower parked in a car keeps it with
// Delay at the largest float.
struct BlockMovementComp {
    bool Delete = false;
    float Delay = 0;
};

struct PatrolPoint {
    Host::Vector3 position{0.0f};
    float speed = 0;
    float time = 0;
    template <class V>
    void Fields(V& v) {
        v("position", position);
        v("speed", speed);
        v("time", time);
    }
};

struct PatrolComp {
    std::vector<PatrolPoint> points;
    bool randomWalk = false;
    bool loop = false;
    int currentIndex = 0;
    float standTime = 0;
    std::vector<int> visitedPoints;
    template <class V>
    void Fields(V& v) {
        v("points", points);
        v("randomWalk", randomWalk);
        v("loop", loop);
        v("currentIndex", currentIndex);
        v("standTime", standTime);
    }
};

class AgentLink : public MonoLink<AgentComp> {};
class NavAgentLink : public MonoLink<NavAgentComp> {};
class NavObstacleLink : public MonoLink<NavObstacleComp> {};
class WayPointLink : public MonoLink<WayPointComp> {};

// A patrol from content is checked as it joins the world: an empty route is
// refused and a start index outside the route starts at 0, so the patrol
// system never indexes past its points.
class PatrolLink : public MonoLink<PatrolComp> {
public:
    void Make(Host::Ecs::World& world, Host::Ecs::Entity entity) override;
};

} // namespace Kestrine
