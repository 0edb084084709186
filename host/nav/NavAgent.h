// An agent that steers over a NavMesh: it plans a corridor to its
// destination, accelerates towards the next corner, turns at its angular
// speed and slows to a stop within its stopping distance.
//
// The agent keeps its own simulated position (NextPosition). With
// updatePosition on, the owner copies it to the body each step; with it off
// (root motion) the owner moves the body and writes the body's position
// back with SetNextPosition, which keeps it on the mesh. The velocity is
// reported either way. Obstacle discs of the mesh are kept out of.
//
// The destination is replanned only when it moves more than kReplanDistance
// (setting it every frame is cheap); nearer moves slide the corridor's end.
#pragma once

#include "host/math/Math.h"
#include "host/nav/NavMesh.h"

#include <memory>

class dtPathCorridor;
class dtQueryFilter;

namespace Host {

class NavAgent {
public:
    static constexpr float kReplanDistance = 0.5f;

    float speed = 3.5f;
    float acceleration = 8.0f;
    float angularSpeed = 120.0f; // degrees per second
    float stoppingDistance = 0.0f;
    float radius = 0.3f;
    bool autoBraking = true;
    bool updatePosition = true;
    bool updateRotation = true;
    int32_t areaMask = kNavAllAreas;
    int obstacleToIgnore = -1; // the character's own obstacle

    NavAgent();
    ~NavAgent();
    NavAgent(const NavAgent& other);
    NavAgent& operator=(const NavAgent& other);

    // Places the agent on the mesh at `position` (nearest point within 2 m);
    // false when the mesh is not there. Clears the path.
    bool Warp(const NavMesh& mesh, const Vector3& position);
    bool IsOnNavMesh() const { return _onMesh; }

    // False when the destination or the agent is off the mesh (the old path
    // is then dropped).
    bool SetDestination(const NavMesh& mesh, const Vector3& target);
    void ResetPath();
    bool HasPath() const { return _hasPath; }
    NavMeshPathStatus PathStatus() const { return _pathStatus; }
    Vector3 Destination() const { return _destination; }

    // Stops steering (velocity eases to zero) without dropping the path.
    bool isStopped = false;

    // One step of steering.
    void Update(const NavMesh& mesh, float deltaTime);

    Vector3 NextPosition() const { return _position; }
    // Writes the body's position back; a no-op when off the mesh.
    void SetNextPosition(const NavMesh& mesh, const Vector3& position);
    Quaternion Rotation() const { return _rotation; }
    void SetRotation(const Quaternion& rotation) { _rotation = SanitizeRotation(rotation); }
    Vector3 Velocity() const { return _velocity; }
    Vector3 DesiredVelocity() const { return _desiredVelocity; }
    // Along the corridor's corners; infinity without a path.
    float RemainingDistance() const { return _remainingDistance; }
    Vector3 SteeringTarget() const { return _steeringTarget; }

private:
    void Filter(const NavMesh& mesh, dtQueryFilter& filter) const;

    std::unique_ptr<dtPathCorridor> _corridor;
    Vector3 _position{0.0f};
    Vector3 _destination{0.0f};
    Vector3 _velocity{0.0f};
    Vector3 _desiredVelocity{0.0f};
    Vector3 _steeringTarget{0.0f};
    Quaternion _rotation = IdentityQuaternion();
    float _remainingDistance = std::numeric_limits<float>::infinity();
    NavMeshPathStatus _pathStatus = NavMeshPathStatus::PathInvalid;
    bool _onMesh = false;
    bool _hasPath = false;
};

} // namespace Host
