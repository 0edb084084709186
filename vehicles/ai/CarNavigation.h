// The navigation queries the AI drivers make: nearest point on the mesh and
// paths. MeshCarNavigation asks the scene's navigation mesh; tests give a
// scripted one.
#pragma once

#include "host/nav/NavMesh.h"
#include "host/scene/ObjectHandle.h"

#include <cstdint>

namespace Host {
class NavMeshSurface;
class Scene;
} // namespace Host

namespace Kestrine {

class CarNavigation {
public:
    virtual ~CarNavigation() = default;
    // Not found: `hit` false and `position` the queried point.
    virtual Host::NavMeshHit SamplePosition(const Host::Vector3& point, float maxDistance, int32_t areaMask) = 0;
    // The path's status says whether it was found (invalid when not).
    virtual void CalculatePath(const Host::Vector3& start, const Host::Vector3& end, int32_t areaMask,
                               Host::NavMeshPath& path) = 0;
};

// Over the scene's NavMeshSurface; without one nothing is found and no path
// is valid. The surface found is kept (by handle) while it lives with its
// mesh loaded: finding it walks the scene.
class MeshCarNavigation final : public CarNavigation {
public:
    explicit MeshCarNavigation(const Host::Scene* scene = nullptr) : _scene(scene) {}
    void SetScene(const Host::Scene& scene);

    Host::NavMeshHit SamplePosition(const Host::Vector3& point, float maxDistance, int32_t areaMask) override;
    void CalculatePath(const Host::Vector3& start, const Host::Vector3& end, int32_t areaMask,
                       Host::NavMeshPath& path) override;

private:
    const Host::NavMesh* Mesh();
    const Host::Scene* _scene = nullptr;
    Host::ComponentHandle<Host::NavMeshSurface> _surface;
};

} // namespace Kestrine
