/*
 * Answers nearest-point and path queries from the navigation mesh of one scene. Both queries go
 * through Mesh(), which finds the scene's surface on demand and keeps a handle to it for later
 * calls.
 */
#include "vehicles/ai/CarNavigation.h"

#include "host/nav/NavMeshSurface.h"
#include "host/scene/SceneObject.h"

namespace Kestrine {

void MeshCarNavigation::SetScene(const Host::Scene& scene) {
    // A handle kept from another scene would still be live and answer for the wrong mesh; setting
    // the same scene again keeps it.
    if (_scene != &scene) _surface = {};
    _scene = &scene;
}

const Host::NavMesh* MeshCarNavigation::Mesh() {
    if (const Host::NavMeshSurface* surface = _surface.Get(); surface && surface->Mesh().IsLoaded())
        return &surface->Mesh();
    Host::NavMeshSurface* found = _scene ? Host::NavMeshSurface::Find(*_scene) : nullptr;
    // A failed search stores an empty handle, so the next query searches again and finds a surface
    // that loads later.
    _surface =
        found ? found->Object().GetHandle<Host::NavMeshSurface>() : Host::ComponentHandle<Host::NavMeshSurface>();
    return found ? &found->Mesh() : nullptr;
}

Host::NavMeshHit MeshCarNavigation::SamplePosition(const Host::Vector3& point, float maxDistance, int32_t areaMask) {
    if (const Host::NavMesh* mesh = Mesh()) return mesh->SamplePosition(point, maxDistance, areaMask);
    Host::NavMeshHit miss;
    miss.position = point;
    miss.distance = Host::NavMesh::kUnlimited;
    return miss;
}

void MeshCarNavigation::CalculatePath(const Host::Vector3& start, const Host::Vector3& end, int32_t areaMask,
                                      Host::NavMeshPath& path) {
    path.ClearCorners();
    if (const Host::NavMesh* mesh = Mesh()) mesh->CalculatePath(start, end, areaMask, path);
}

} // namespace Kestrine
