// The game's fracture fragments: pooled objects on the fragment layer with
// the fragment physics material, a clamped mass and a push of twice the hit
// radius, returned to the pool 10 s of game time after they are pushed. A
// reused fragment starts at rest: its velocities and forces are cleared.
#pragma once

#include "host/physics/PhysicsTypes.h"
#include "host/scene/Scene.h"
#include "voxels/fracture/DynamicVoxelsObject.h"

#include <memory>
#include <vector>

namespace Kestrine {

class CustomDynamicVoxelsObject : public VoxelEngine::DynamicVoxelsObject {
public:
    CustomDynamicVoxelsObject() = default;
    CustomDynamicVoxelsObject(const CustomDynamicVoxelsObject& other) = default;
    // Adds the body, renderer, mesh holder and box collider at once.
    void Create(const Host::PhysicsMaterial& physicMaterial);
};

class CustomFractureFactory : public VoxelEngine::IFractureFactory,
                              public std::enable_shared_from_this<CustomFractureFactory> {
public:
    static constexpr int MaxInactive = 200;
    static constexpr double LifeTime = 10.0;

    CustomFractureFactory(Host::Scene& scene, int objectsLayer, float voxelMass, Host::PhysicsMaterial physicalMaterial,
                          float minMass, float maxMass);

    VoxelEngine::IVoxelsFractureObject*
    Create(VoxelEngine::VoxelsFractureObject& fractureObject, VoxelEngine::NativeArray3d<int> data, int voxelsCount,
           const Host::Vector3& worldPos, std::shared_ptr<const VoxelEngine::IForceDamageData> damageData) override;

    // A fragment's mass: voxelMass per cell within the limits.
    float FragmentMass(int voxelsCount) const;
    int Made() const { return _made; }
    int Inactive() const { return static_cast<int>(_inactive.size()); }
    int Active() const { return _active; }

    void Release(CustomDynamicVoxelsObject& fragment);

private:
    CustomDynamicVoxelsObject& Take();
    static Host::Routine InitAsync(std::shared_ptr<CustomFractureFactory> self,
                                   Host::ComponentHandle<CustomDynamicVoxelsObject> fragment,
                                   VoxelEngine::NativeArray3d<int> data, int voxelsCount,
                                   std::shared_ptr<const VoxelEngine::IForceDamageData> damageData);

    Host::Scene& _scene;
    std::vector<Host::ComponentHandle<CustomDynamicVoxelsObject>> _inactive;
    int layer;
    float voxelMass;
    Host::PhysicsMaterial physicalMaterial;
    float minObjectMass, maxObjectMass;
    int _made = 0;
    int _active = 0;
};

} // namespace Kestrine
