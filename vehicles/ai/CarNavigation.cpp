#include "vehicles/ai/CarNavigation.h"

#include "host/nav/NavMeshSurface.h"

namespace Kestrine {

const Host::NavMesh* MeshCarNavigation::Mesh() const {
    const Host::NavMeshSurface* surface = _scene ? Host::NavMeshSurface::Find(*_scene) : nullptr;
    return surface && surface->Mesh().IsLoaded() ? &surface->Mesh() : nullptr;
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
