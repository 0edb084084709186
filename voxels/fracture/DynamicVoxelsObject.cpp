/*
 * Turns a cut-out grid into a moving fragment. The factory creates and places the object, then
 * leaves the rest to a routine that waits for the mesh, fits the box and pushes the body. A
 * cancellation source ties each build to the grid it was started for: a new InitAsync or a Dispose
 * cancels the build in flight.
 */
#include "voxels/fracture/DynamicVoxelsObject.h"

#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"
#include "voxels/VoxelEngineConfig.h"
#include "voxels/destruction/TypedHandle.h"
#include "voxels/fracture/VoxelsFractureObject.h"
#include "voxels/meshing/MeshGenerationJobsScheduler.h"

namespace VoxelEngine {

Host::Routine DynamicVoxelsObject::InitAsync(NativeArray3d<int> voxelsData) {
    if (lifetimeCts) lifetimeCts->Cancel();
    lifetimeCts = std::make_unique<Host::CancellationSource>();
    // The token is kept locally because a later call replaces lifetimeCts during the wait, and
    // this build must still see its own cancellation.
    const Host::CancellationToken token = lifetimeCts->Token();
    data.Dispose();
    data = std::move(voxelsData);
    if (!meshGenerationJobsScheduler) {
        if (VoxelEngineConfig::UseOptimizedMeshGenerationAtRuntime())
            meshGenerationJobsScheduler = std::make_unique<OptimizedMeshGenerationJobsScheduler>(GetScene().Jobs());
        else
            meshGenerationJobsScheduler = std::make_unique<MeshGenerationJobsScheduler>(GetScene().Jobs());
    }
    MeshJobResult result;
    co_await meshGenerationJobsScheduler->Run(data, token, dynamicMesh, result);
    if (result.Error) std::rethrow_exception(result.Error);
    // A cancelled build leaves before touching the members, which by now belong to a newer call or
    // have been released.
    if (token.IsCancellationRequested()) co_return;
    dynamicMesh = result.Mesh;
    if (isDestroyed) {
        Dispose();
        co_return;
    }
    MeshRenderer().mesh = dynamicMesh;
    // Extents are half sizes, so a mesh spanning 0 to 4 on an axis gives centre 2, extent 2 and
    // box size 4. Without a mesh the box is left as it was.
    if (dynamicMesh) {
        Collider().SetCenter(dynamicMesh->bounds.center);
        Collider().SetSize(dynamicMesh->bounds.extents * 2.0f);
    }
    OnMeshBuilt();
}

void DynamicVoxelsObject::Dispose() {
    if (lifetimeCts) lifetimeCts->Cancel();
    data.Dispose();
    if (dynamicMesh) {
        // Looked up with GetBehaviour because the MeshRenderer accessor would add a missing
        // renderer during teardown. A renderer that has since been given another mesh keeps it.
        if (Host::MeshRenderer* renderer = Object().GetBehaviour<Host::MeshRenderer>())
            if (renderer->mesh == dynamicMesh) renderer->mesh.reset();
        dynamicMesh.reset();
    }
}

void DynamicVoxelsObject::OnDestroy() {
    Dispose();
    isDestroyed = true;
}

void DefaultDynamicVoxelsObject::Start() { GetScene().Destroy(Object(), LifeTime); }

namespace {
// Holds a handle instead of a reference, since the fragment can be destroyed while its mesh is
// being built; it is therefore resolved again after the wait.
Host::Routine PushDefaultFragment(Host::ComponentHandle<DefaultDynamicVoxelsObject> fragment, NativeArray3d<int> data,
                                  int voxelsCount, std::shared_ptr<const IForceDamageData> damageData) {
    DefaultDynamicVoxelsObject* live = fragment.Get();
    if (!live) co_return;
    co_await live->InitAsync(std::move(data));
    live = fragment.Get();
    if (!live) co_return;
    Host::Rigidbody& body = live->Rigidbody();
    body.AddExplosionForce(glm::length(damageData->Force()), damageData->WorldPoint(), damageData->Radius());
    // Replaces the mass of 1 that OnMeshBuilt set when the build finished: the final mass grows
    // with the cell count and is set after the push.
    body.SetMass(static_cast<float>(voxelsCount) * Constants::VoxelWeight);
}
} // namespace

IVoxelsFractureObject* DefaultFractureFactory::Create(VoxelsFractureObject& fractureObject, NativeArray3d<int> data,
                                                      int voxelsCount, const Host::Vector3& worldPos,
                                                      std::shared_ptr<const IForceDamageData> damageData) {
    Host::Transform* parent = fractureObject.GetTransform().Parent();
    Host::SceneObject& object = fractureObject.GetScene().CreateObject("Fragment", parent ? &parent->Owner() : nullptr);
    auto& fragment = object.AddBehaviour<DefaultDynamicVoxelsObject>();
    fragment.StartRoutine(
        PushDefaultFragment(TypedHandle(fragment), std::move(data), voxelsCount, std::move(damageData)));
    object.GetTransform().SetPositionAndRotation(worldPos, fractureObject.GetTransform().Rotation());
    // The local scale can be copied unchanged because the fragment shares the source's parent: 0.5
    // under that parent means the same size for both.
    object.GetTransform().SetLocalScale(fractureObject.GetTransform().LocalScale());
    object.SetLayer(fractureObject.Object().Layer());
    if (VoxelsContainer* container = fractureObject.Container())
        if (Host::MeshRenderer* renderer = container->MeshRenderer())
            fragment.MeshRenderer().SetSharedMaterials(renderer->SharedMaterials());
    return &fragment;
}

} // namespace VoxelEngine
