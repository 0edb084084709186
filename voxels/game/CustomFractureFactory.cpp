/*
 * Supplies fracture fragments from a pool. Create takes a fragment, places it like the broken
 * object and starts InitAsync, which loads the cells, sets the mass, applies the push, waits out
 * the lifetime and hands the fragment to Release. Release feeds the inactive list that Take draws
 * from. The routine runs on the fragment but shares ownership of the factory, so the factory must
 * itself be held by a shared_ptr.
 */
#include "voxels/game/CustomFractureFactory.h"

#include "host/scene/SceneObject.h"
#include "voxels/destruction/TypedHandle.h"
#include "voxels/fracture/VoxelsFractureObject.h"

#include <algorithm>

namespace Kestrine {

// The accessors are called for their effect of adding the parts; only the collider needs a setting
// here.
void CustomDynamicVoxelsObject::Create(const Host::PhysicsMaterial& physicMaterial) {
    Rigidbody();
    MeshRenderer();
    Collider().SetMaterial(physicMaterial);
}

CustomFractureFactory::CustomFractureFactory(Host::Scene& scene, int objectsLayer, float mass,
                                             Host::PhysicsMaterial material, float minMass, float maxMass)
    : _scene(scene), layer(objectsLayer), voxelMass(mass), physicalMaterial(material), minObjectMass(minMass),
      maxObjectMass(maxMass) {}

// std::clamp is undefined when its low bound exceeds the high one, so the limits are ordered
// first. With voxelMass 0.5 and limits 1 and 10, 30 cells weigh 15 and are cut to 10.
float CustomFractureFactory::FragmentMass(int voxelsCount) const {
    const float mass = voxelMass * static_cast<float>(voxelsCount);
    return std::clamp(mass, std::min(minObjectMass, maxObjectMass), std::max(minObjectMass, maxObjectMass));
}

// Stale handles are dropped until a live fragment turns up; a new object is made only when the
// list runs out. _made counts new objects, _active both kinds.
CustomDynamicVoxelsObject& CustomFractureFactory::Take() {
    while (!_inactive.empty()) {
        CustomDynamicVoxelsObject* reused = _inactive.back().Get();
        _inactive.pop_back();
        if (!reused) continue; // destroyed by another path
        reused->Object().SetActive(true);
        ++_active;
        return *reused;
    }
    Host::SceneObject& object = _scene.CreateObject("Fragment");
    object.SetLayer(layer);
    auto& fragment = object.AddBehaviour<CustomDynamicVoxelsObject>();
    fragment.Create(physicalMaterial);
    ++_made;
    ++_active;
    return fragment;
}

void CustomFractureFactory::Release(CustomDynamicVoxelsObject& fragment) {
    fragment.Dispose();
    fragment.Object().SetActive(false);
    --_active;
    // Beyond MaxInactive waiting fragments, a returned one is destroyed, which bounds what the
    // pool keeps after a large burst.
    if (static_cast<int>(_inactive.size()) < MaxInactive)
        _inactive.push_back(VoxelEngine::TypedHandle(fragment));
    else
        _scene.Destroy(fragment.Object());
}

VoxelEngine::IVoxelsFractureObject*
CustomFractureFactory::Create(VoxelEngine::VoxelsFractureObject& fractureObject, VoxelEngine::NativeArray3d<int> data,
                              int voxelsCount, const Host::Vector3& worldPos,
                              std::shared_ptr<const VoxelEngine::IForceDamageData> damageData) {
    CustomDynamicVoxelsObject& fragment = Take();
    // A reused fragment keeps nothing of its last flight.
    Host::Rigidbody& body = fragment.Rigidbody();
    body.SetVelocity(Host::Vector3(0.0f));
    body.SetAngularVelocity(Host::Vector3(0.0f));
    if (VoxelEngine::VoxelsContainer* container = fractureObject.Container())
        if (Host::MeshRenderer* renderer = container->MeshRenderer())
            fragment.MeshRenderer().SetSharedMaterials(renderer->SharedMaterials());
    fragment.GetTransform().SetPositionAndRotation(worldPos, fractureObject.GetTransform().Rotation());
    fragment.GetTransform().SetLocalScale(fractureObject.GetTransform().LossyScale());
    // The body gets the same pose as the transform, so physics starts from the new place and not
    // the last one.
    body.SetPositionAndRotation(worldPos, fractureObject.GetTransform().Rotation());
    fragment.StartRoutine(InitAsync(shared_from_this(), VoxelEngine::TypedHandle(fragment), std::move(data),
                                    voxelsCount, std::move(damageData)));
    return &fragment;
}

// Static with arguments by value, so the routine's frame owns all it needs across suspensions. The
// fragment may vanish during a wait, so its handle is resolved again after each one.
Host::Routine CustomFractureFactory::InitAsync(std::shared_ptr<CustomFractureFactory> self,
                                               Host::ComponentHandle<CustomDynamicVoxelsObject> fragment,
                                               VoxelEngine::NativeArray3d<int> data, int voxelsCount,
                                               std::shared_ptr<const VoxelEngine::IForceDamageData> damageData) {
    CustomDynamicVoxelsObject* live = fragment.Get();
    if (!live) co_return;
    co_await live->InitAsync(std::move(data));
    live = fragment.Get();
    if (!live) co_return;
    Host::Rigidbody& body = live->Rigidbody();
    // The mass is set before the push, so the push acts on this fragment's weight and not on that
    // of its previous use.
    body.SetMass(self->FragmentMass(voxelsCount));
    body.AddExplosionForce(glm::length(damageData->Force()), damageData->WorldPoint(), 2.0f * damageData->Radius());
    co_await Host::Seconds{LifeTime};
    // The fragment may have been destroyed meanwhile (a scene unload).
    if (CustomDynamicVoxelsObject* ended = fragment.Get()) self->Release(*ended);
}

} // namespace Kestrine
