// The navigation queries the AI drivers make: nearest point on the mesh and
// paths. MeshCarNavigation asks the scene's navigation mesh; tests give a
// scripted one.
#pragma once

#include "host/nav/NavMesh.h"

#include <cstdint>

namespace Host {
class Scene;
}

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

// Over the scene's NavMeshSurface; without one nothing is found and no path is valid.
class MeshCarNavigation final : public CarNavigation {
public:
    explicit MeshCarNavigation(const Host::Scene* scene = nullptr) : _scene(scene) {}
    void SetScene(const Host::Scene& scene) { _scene = &scene; }

    Host::NavMeshHit SamplePosition(const Host::Vector3& point, float maxDistance, int32_t areaMask) override;
    void CalculatePath(const Host::Vector3& start, const Host::Vector3& end, int32_t areaMask,
                       Host::NavMeshPath& path) override;

private:
    const Host::NavMesh* Mesh() const;
    const Host::Scene* _scene = nullptr;
};

} // namespace Kestrine
