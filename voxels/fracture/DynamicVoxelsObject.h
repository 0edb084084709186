// A fracture fragment: its own small grid, a mesh built from it on a worker,
// a box collider around that mesh and a rigid body. The engine's default
// fragment is a new object that destroys itself 10 s after it starts; the
// game's pooled fragments derive from the same base.
#pragma once

#include "host/physics/BoxCollider.h"
#include "host/physics/Rigidbody.h"
#include "host/render/MeshRenderer.h"
#include "host/scene/Behaviour.h"
#include "host/scene/SceneObject.h"
#include "host/tasks/CancellationToken.h"
#include "voxels/fracture/IFractureFactory.h"
#include "voxels/meshing/IMeshGenerationJobScheduler.h"

#include <memory>

namespace VoxelEngine {

class DynamicVoxelsObject : public Host::Behaviour, public IVoxelsFractureObject {
public:
    DynamicVoxelsObject() = default;
    DynamicVoxelsObject(const DynamicVoxelsObject& other) : Behaviour(other) {}

    void Init(NativeArray3d<int> voxelsData) override { StartRoutine(InitAsync(std::move(voxelsData))); }
    // Takes the grid, builds its mesh and fits the box collider to it.
    Host::Routine InitAsync(NativeArray3d<int> voxelsData);
    // Releases the grid and the mesh (twice does nothing).
    virtual void Dispose();
    void OnDestroy() override;

    const NativeArray3d<int>& Data() const { return data; }
    const std::shared_ptr<Host::Mesh>& DynamicMesh() const { return dynamicMesh; }
    Host::MeshRenderer& MeshRenderer() { return Object().GetOrAddBehaviour<Host::MeshRenderer>(); }
    Host::BoxCollider& Collider() { return Object().GetOrAddBehaviour<Host::BoxCollider>(); }
    Host::Rigidbody& Rigidbody() { return Object().GetOrAddBehaviour<Host::Rigidbody>(); }

protected:
    virtual void OnMeshBuilt() {}

    NativeArray3d<int> data;
    std::shared_ptr<Host::Mesh> dynamicMesh;
    std::unique_ptr<IMeshGenerationJobScheduler> meshGenerationJobsScheduler;
    std::unique_ptr<Host::CancellationSource> lifetimeCts;
    bool isDestroyed = false;
};

class DefaultDynamicVoxelsObject : public DynamicVoxelsObject {
public:
    static constexpr double LifeTime = 10.0;
    void Start() override;

protected:
    void OnMeshBuilt() override { Rigidbody().SetMass(1.0f); }
};

class DefaultFractureFactory : public IFractureFactory {
public:
    IVoxelsFractureObject* Create(VoxelsFractureObject& fractureObject, NativeArray3d<int> data, int voxelsCount,
                                  const Host::Vector3& worldPos,
                                  std::shared_ptr<const IForceDamageData> damageData) override;
};

} // namespace VoxelEngine
