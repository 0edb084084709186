/*
 * Joins the steering in _agent to a scene object. Each entry point first asks Surface for a loaded
 * mesh and passes it on, because this class never stores the mesh itself, so a mesh swapped on the
 * surface is used from the next call. LateUpdate steps the steering and then copies its position
 * and rotation to the transform.
 */
#include "host/nav/NavMeshAgent.h"

#include "host/nav/NavMeshObstacle.h"
#include "host/nav/NavMeshSurface.h"
#include "host/scene/Scene.h"
#include "host/time/Time.h"

namespace Host {

// The cached handle is used only while its surface exists and is loaded. Otherwise the scene is
// searched again, and finding none empties the cache.
NavMeshSurface* NavMeshAgent::Surface() {
    if (NavMeshSurface* surface = _surface.Get(); surface && surface->Mesh().IsLoaded()) return surface;
    NavMeshSurface* found = NavMeshSurface::Find(GetScene());
    _surface = found ? found->Object().GetHandle<NavMeshSurface>() : ComponentHandle<NavMeshSurface>();
    return found;
}

const NavMeshObstacle* NavMeshAgent::OwnObstacle() {
    const uint64_t version = Object().BehavioursVersion();
    if (_ownObstacleOf != &Object() || _ownObstacleVersion != version) {
        _ownObstacle = Object().GetHandle<NavMeshObstacle>();
        _ownObstacleOf = &Object();
        _ownObstacleVersion = version;
    }
    return _ownObstacle.Get();
}

void NavMeshAgent::OnEnable() {
    if (NavMeshSurface* surface = Surface()) _agent.Warp(surface->Mesh(), GetTransform().Position());
    _agent.SetRotation(GetTransform().Rotation());
}

void NavMeshAgent::OnDisable() { _agent.ResetPath(); }

bool NavMeshAgent::Warp(const Vector3& position) {
    NavMeshSurface* surface = Surface();
    const bool placed = surface && _agent.Warp(surface->Mesh(), position);
    // While disabled, the steering is still placed and true returned, but the object does not
    // move.
    if (placed && IsActiveAndEnabled()) GetTransform().SetPosition(_agent.NextPosition());
    return placed;
}

bool NavMeshAgent::SetDestination(const Vector3& target) {
    if (!IsActiveAndEnabled()) return false;
    NavMeshSurface* surface = Surface();
    if (!surface) return false;
    // An agent enabled before the mesh was loaded is not on it yet.
    if (!_agent.IsOnNavMesh()) _agent.Warp(surface->Mesh(), GetTransform().Position());
    return _agent.SetDestination(surface->Mesh(), target);
}

void NavMeshAgent::SetNextPosition(const Vector3& position) {
    if (!IsActiveAndEnabled()) return;
    if (NavMeshSurface* surface = Surface()) _agent.SetNextPosition(surface->Mesh(), position);
}

void NavMeshAgent::LateUpdate() {
    NavMeshSurface* surface = Surface();
    if (!surface) return;
    if (!_agent.IsOnNavMesh() && !_agent.Warp(surface->Mesh(), GetTransform().Position())) return;
    const NavMeshObstacle* own = OwnObstacle();
    // Without this the agent would be pushed out of its own disc.
    _agent.obstacleToIgnore = own ? own->ObstacleId() : -1;
    _agent.Update(surface->Mesh(), GetTime().DeltaTime());
    if (_agent.updatePosition) GetTransform().SetPosition(_agent.NextPosition());
    // Rotation follows the steering even when root motion moves the body.
    if (_agent.updateRotation) GetTransform().SetRotation(_agent.Rotation());
}

} // namespace Host
