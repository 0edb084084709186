/*
 * Steers one agent over a NavMesh with a Detour path corridor. Warp puts the agent on a polygon,
 * SetDestination fills the corridor with the planned polygons, and Update turns its corners into a
 * velocity and hands the moved point to SetNextPosition, which keeps it on the mesh. _onMesh
 * guards the corridor: while it is false, SetDestination and Update first try Warp at the current
 * position. Update advances _position and _rotation whatever updatePosition and updateRotation
 * say.
 */
#include "host/nav/NavAgent.h"

#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourPathCorridor.h>

namespace Host {

namespace {
// Sizes both the corridor and the findPath buffer in SetDestination. The buffer must not grow past
// the corridor, since setCorridor copies the found polygons into it.
constexpr int kCorridorPolys = 256;
constexpr int kMaxCorners = 4;

std::unique_ptr<dtPathCorridor> MakeCorridor() {
    auto corridor = std::make_unique<dtPathCorridor>();
    corridor->init(kCorridorPolys);
    return corridor;
}
} // namespace

// Constructor and destructor stand here because dtPathCorridor is only forward declared in the
// header, and unique_ptr needs the full type to delete it.
NavAgent::NavAgent() : _corridor(MakeCorridor()) {}
NavAgent::~NavAgent() = default;

// A copy (an instantiated character) starts without a path at the same place.
NavAgent::NavAgent(const NavAgent& other) : _corridor(MakeCorridor()) { *this = other; }

// The corridor itself is not copied. Clearing _onMesh makes the next SetDestination or Update
// warp, which gives this agent's own corridor a polygon at the copied position.
NavAgent& NavAgent::operator=(const NavAgent& other) {
    if (this == &other) return *this;
    speed = other.speed;
    acceleration = other.acceleration;
    angularSpeed = other.angularSpeed;
    stoppingDistance = other.stoppingDistance;
    radius = other.radius;
    autoBraking = other.autoBraking;
    updatePosition = other.updatePosition;
    updateRotation = other.updateRotation;
    areaMask = other.areaMask;
    // The ignored obstacle is the source character's own disc; keeping its id would let the copy
    // walk through the original.
    obstacleToIgnore = -1;
    isStopped = other.isStopped;
    _position = other._position;
    _rotation = other._rotation;
    _onMesh = false;
    ResetPath();
    return *this;
}

// Built anew on each call, so a changed areaMask takes effect at the next step or plan.
void NavAgent::Filter(const NavMesh& mesh, dtQueryFilter& filter) const { mesh.MakeFilter(areaMask, filter); }

bool NavAgent::Warp(const NavMesh& mesh, const Vector3& position) {
    ResetPath();
    _velocity = _desiredVelocity = Vector3(0.0f);
    _onMesh = false;
    if (!mesh.IsLoaded()) return false;
    dtQueryFilter filter;
    Filter(mesh, filter);
    const float extents[3] = {NavMesh::kEndSnapHorizontal, NavMesh::kEndSnapVertical, NavMesh::kEndSnapHorizontal};
    dtPolyRef ref = 0;
    float nearest[3];
    // Detour reports success with a zero ref when nothing lies in the box, so both are tested.
    if (dtStatusFailed(mesh.Query()->findNearestPoly(&position.x, extents, &filter, &ref, nearest)) || !ref) {
        _position = position;
        return false;
    }
    _position = Vector3(nearest[0], nearest[1], nearest[2]);
    _corridor->reset(ref, nearest);
    _onMesh = true;
    return true;
}

void NavAgent::ResetPath() {
    _hasPath = false;
    _pathStatus = NavMeshPathStatus::PathInvalid;
    _remainingDistance = std::numeric_limits<float>::infinity();
    _steeringTarget = _position;
    // Shrinks the corridor to the polygon the agent stands on. A corridor that was never placed
    // has no polygon to keep.
    if (_corridor->getPathCount() > 0) _corridor->reset(_corridor->getFirstPoly(), &_position.x);
}

bool NavAgent::SetDestination(const NavMesh& mesh, const Vector3& target) {
    if (!mesh.IsLoaded()) return false;
    if (!_onMesh && !Warp(mesh, _position)) return false;
    dtQueryFilter filter;
    Filter(mesh, filter);
    dtNavMeshQuery* query = mesh.Query();
    // A small move slides the corridor's end along the surface without a new search. With a
    // destination at x = 10, a target at 10.3 slides and one at 10.8 replans. The slide may stop
    // at an edge, so the end is read back from the corridor.
    if (_hasPath && Distance(target, _destination) <= kReplanDistance) {
        _corridor->moveTargetPosition(&target.x, query, &filter);
        const float* end = _corridor->getTarget();
        _destination = Vector3(end[0], end[1], end[2]);
        return true;
    }
    const float extents[3] = {NavMesh::kEndSnapHorizontal, NavMesh::kEndSnapVertical, NavMesh::kEndSnapHorizontal};
    dtPolyRef endRef = 0;
    float endPos[3];
    if (dtStatusFailed(query->findNearestPoly(&target.x, extents, &filter, &endRef, endPos)) || !endRef) {
        ResetPath();
        return false;
    }
    dtPolyRef polys[kCorridorPolys];
    int count = 0;
    const dtStatus status = query->findPath(_corridor->getFirstPoly(), endRef, &_position.x, endPos, &filter, polys,
                                            &count, kCorridorPolys);
    if (dtStatusFailed(status) || count == 0) {
        ResetPath();
        return false;
    }
    float end[3] = {endPos[0], endPos[1], endPos[2]};
    // When the goal can't be reached, findPath ends at the best polygon it got to. The path then
    // leads to that polygon's point nearest the goal, and _destination holds this point, not the
    // requested one.
    const bool partial = polys[count - 1] != endRef;
    if (partial) query->closestPointOnPoly(polys[count - 1], endPos, end, nullptr);
    _corridor->setCorridor(end, polys, count);
    _destination = Vector3(end[0], end[1], end[2]);
    _pathStatus = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    _hasPath = true;
    return true;
}

void NavAgent::Update(const NavMesh& mesh, float deltaTime) {
    if (!mesh.IsLoaded() || deltaTime <= 0.0f) return;
    if (!_onMesh && !Warp(mesh, _position)) return;
    dtQueryFilter filter;
    Filter(mesh, filter);
    dtNavMeshQuery* query = mesh.Query();

    // Stays zero without a path, when stopped or within stoppingDistance, so the velocity eases
    // out below. Arriving does not clear _hasPath.
    _desiredVelocity = Vector3(0.0f);
    if (_hasPath) {
        float corners[kMaxCorners * 3];
        unsigned char flags[kMaxCorners];
        dtPolyRef refs[kMaxCorners];
        const int count = _corridor->findCorners(corners, flags, refs, kMaxCorners, query, &filter);
        Vector3 previous = _position;
        _remainingDistance = 0.0f;
        for (int i = 0; i < count; ++i) {
            const Vector3 corner(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]);
            _remainingDistance += Distance(previous, corner);
            previous = corner;
        }
        // Beyond the corners found, the rest runs straight to the end.
        if (count > 0 && !(flags[count - 1] & DT_STRAIGHTPATH_END))
            _remainingDistance += Distance(previous, _destination);
        if (count == 0) _remainingDistance = Distance(_position, _destination);
        _steeringTarget = count > 0 ? Vector3(corners[0], corners[1], corners[2]) : _destination;

        if (!isStopped && _remainingDistance > stoppingDistance) {
            Vector3 toward = _steeringTarget - _position;
            toward.y = 0.0f;
            float wanted = speed;
            if (autoBraking) {
                const float brakeRoom = std::max(0.0f, _remainingDistance - stoppingDistance);
                // Highest speed that can still brake to zero in the room left, v = sqrt(2 * a *
                // d). With acceleration 8, 1 m left allows 4 m/s, so a speed of 3.5 holds; 0.25 m
                // left allows 2 m/s. The 0.01 floor keeps a negative acceleration out of the root.
                wanted = std::min(wanted, std::sqrt(2.0f * std::max(acceleration, 0.01f) * brakeRoom));
            }
            _desiredVelocity = Normalized(toward) * wanted;
        }
    }
    _velocity = MoveTowards(_velocity, _desiredVelocity, std::max(acceleration, 0.0f) * deltaTime);

    if (SqrMagnitude(_velocity) > 1e-8f) {
        const Vector3 flat(_velocity.x, 0.0f, _velocity.z);
        // A purely vertical velocity has no heading to look along.
        if (SqrMagnitude(flat) > 1e-8f)
            _rotation = RotateTowards(_rotation, LookRotation(flat), angularSpeed * deltaTime);
        SetNextPosition(mesh, _position + _velocity * deltaTime);
    }
}

// Obstacles push first and the mesh decides last, so the result stays on the surface even where a
// disc pushes over an edge. movePosition slides along the surface from the old place and stops at
// walls; use Warp to jump elsewhere.
void NavAgent::SetNextPosition(const NavMesh& mesh, const Vector3& position) {
    if (!_onMesh || !mesh.IsLoaded()) return;
    dtQueryFilter filter;
    Filter(mesh, filter);
    const Vector3 wanted = mesh.PushOutOfObstacles(position, radius, obstacleToIgnore);
    _corridor->movePosition(&wanted.x, mesh.Query(), &filter);
    const float* moved = _corridor->getPos();
    _position = Vector3(moved[0], moved[1], moved[2]);
}

} // namespace Host
