// A navigation agent on a character (see NavAgent.h for the steering).
// Each LateUpdate it steps over the scene's NavMeshSurface; with
// updatePosition on it moves the object, with it off (root motion) the
// body is moved by someone else, who writes SetNextPosition; with
// updateRotation the object turns along the steering either way.
//
// Designer fields: "speed", "acceleration", "angularSpeed",
// "stoppingDistance", "radius", "autoBraking", "areaMask",
// "updatePosition", "updateRotation".
//
// Calls on a disabled agent or one without a mesh are accepted: setters
// keep their values, SetNextPosition and SetDestination do nothing (false).
#pragma once

#include "host/nav/NavAgent.h"
#include "host/scene/Behaviour.h"
#include "host/scene/ObjectHandle.h"

#include <cstdint>

namespace Host {

class NavMeshObstacle;
class NavMeshSurface;

class NavMeshAgent : public Behaviour {
public:
    static constexpr int kExecutionOrder = 50; // after game updates, before the animator

    template <class V>
    void Fields(V& v) {
        v("speed", _agent.speed);
        v("acceleration", _agent.acceleration);
        v("angularSpeed", _agent.angularSpeed);
        v("stoppingDistance", _agent.stoppingDistance);
        v("radius", _agent.radius);
        v("autoBraking", _agent.autoBraking);
        v("areaMask", _agent.areaMask);
        v("updatePosition", _agent.updatePosition);
        v("updateRotation", _agent.updateRotation);
    }

    bool SetDestination(const Vector3& target);
    Vector3 Destination() const { return _agent.Destination(); }
    void ResetPath() { _agent.ResetPath(); }
    bool HasPath() const { return _agent.HasPath(); }
    bool Warp(const Vector3& position);
    bool IsOnNavMesh() const { return IsActiveAndEnabled() && _agent.IsOnNavMesh(); }

    float Speed() const { return _agent.speed; }
    void SetSpeed(float speed) { _agent.speed = speed; }
    float Acceleration() const { return _agent.acceleration; }
    void SetAcceleration(float value) { _agent.acceleration = value; }
    float AngularSpeed() const { return _agent.angularSpeed; }
    void SetAngularSpeed(float value) { _agent.angularSpeed = value; }
    float StoppingDistance() const { return _agent.stoppingDistance; }
    void SetStoppingDistance(float value) { _agent.stoppingDistance = value; }
    float RemainingDistance() const { return _agent.RemainingDistance(); }
    bool IsStopped() const { return _agent.isStopped; }
    void SetStopped(bool stopped) { _agent.isStopped = stopped; }
    bool UpdatePosition() const { return _agent.updatePosition; }
    void SetUpdatePosition(bool on) { _agent.updatePosition = on; }
    bool UpdateRotation() const { return _agent.updateRotation; }
    void SetUpdateRotation(bool on) { _agent.updateRotation = on; }
    int32_t AreaMask() const { return _agent.areaMask; }
    void SetAreaMask(int32_t mask) { _agent.areaMask = mask; }

    // Zero while disabled.
    Vector3 Velocity() const { return IsActiveAndEnabled() ? _agent.Velocity() : Vector3(0.0f); }
    Vector3 DesiredVelocity() const { return IsActiveAndEnabled() ? _agent.DesiredVelocity() : Vector3(0.0f); }
    Vector3 NextPosition() const { return _agent.NextPosition(); }
    void SetNextPosition(const Vector3& position);

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    const NavAgent& Agent() const { return _agent; }

private:
    NavMeshSurface* Surface();
    // The obstacle of this agent's own object, looked up again only when the
    // object's behaviours changed (or this is a copy on another object).
    const NavMeshObstacle* OwnObstacle();
    NavAgent _agent;
    ComponentHandle<NavMeshSurface> _surface;
    ComponentHandle<NavMeshObstacle> _ownObstacle;
    const SceneObject* _ownObstacleOf = nullptr;
    uint64_t _ownObstacleVersion = 0;
};

} // namespace Host
