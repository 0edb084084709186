// A voxel object that loses cells when hit and collapses once too many are
// gone: collapsing can turn it into a falling rigid body (with a box
// collider, or its mesh collider made convex), and Recover gives it back
// the asset's grid, kept by its container since start. Damaged is raised for every hit on an intact object, followed by
// one IntegrityChanged; a collapsed object raises nothing until it recovers.
//
// DestructableVoxelsRoot groups the clusters of one building and knows when
// all of their containers have loaded.
#pragma once

#include "host/physics/BoxCollider.h"
#include "host/physics/Rigidbody.h"
#include "host/scene/Behaviour.h"
#include "voxels/container/VoxelsContainer.h"
#include "voxels/destruction/DamageData.h"
#include "voxels/destruction/VoxelsEvent.h"
#include "voxels/destruction/VoxelsJobsSchedulers.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace VoxelEngine {

class DestructableVoxels;

enum class DestructionColliderType : uint8_t { ConvexMesh = 0, Box = 1 };

struct DamageEventData {
    DestructableVoxels* Voxels = nullptr;
    const IDamageData* DamageData = nullptr;
};

class DestructableVoxels : public Host::Behaviour, public IDestructibleVoxels {
public:
    static constexpr float CollapseTorqueMin = 10.0f, CollapseTorqueMax = 200.0f;

    VoxelsEvent<DestructableVoxels&> IntegrityChanged;
    VoxelsEvent<const DamageEventData&> Damaged;

    Host::ComponentHandle<VoxelsContainer> voxelsContainer; // this object's own when unset
    bool makePhysicalOnCollapse = false;
    DestructionColliderType destructionCollider = DestructionColliderType::Box;
    Host::RigidbodyInterpolation interpolation = Host::RigidbodyInterpolation::None; // of a body the collapse adds

    DestructableVoxels() = default;
    DestructableVoxels(const DestructableVoxels& other);

    template <class V>
    void Fields(V& v) {
        v("voxelsContainer", voxelsContainer);
        v("makePhysicalOnCollapse", makePhysicalOnCollapse);
        v("collapsePercentsThresh", collapsePercentsThresh);
        v("interpolation", interpolation);
        v("destructionCollider", destructionCollider);
    }

    void Start() override;

    VoxelsContainer* Container() const;
    bool IsCollapsed() const { return _isCollapsed; }
    bool IsInitialized() const override { return _isInitialized; }
    int InitialVoxelsCount() const override { return _initialVoxelsCount; }
    int VoxelsCount() override;
    void SetVoxelsCount(int count) { voxelsCount = count; }
    float CollapsePercentsThresh() const { return collapsePercentsThresh; }
    void SetCollapsePercentsThresh(float percents);
    void RecalculateDestructionThresh();
    int DestructionVoxelsCountThresh() const { return destructionVoxelsCountThresh; }

    // Removes the sphere's cells, rebuilds the mesh (waiting for it) and
    // decides on collapse; removed (which must outlive the routine) gets the
    // cells, in the sphere's order.
    Host::Routine RunDamageJob(std::shared_ptr<const IDamageData> damageData,
                               std::shared_ptr<std::vector<VoxelData>> removed);
    // The same at once on the main thread; the mesh rebuild is not waited for.
    void Damage(const IDamageData& damageData, std::vector<VoxelData>& damagedVoxels);
    void HandleDamage(const IDamageData& damageData);
    bool CheckIfNeedCollapse();
    void Collapse();
    void MakePhysical();
    void UnRoot();
    void GenerateDestructionCollider();
    void Recover() override;
    void MarkCollapsed() { _isCollapsed = true; }
    void MarkDirty();

    const DestructionTally& Tally() const { return _tally; }
    // The mass a collapsed object of count cells is given.
    static float CollapsedMass(int count);

private:
    Host::Routine RecoverAsync();
    // The damage sphere's radius in cells and its centre cell, for this object.
    void SphereOf(const IDamageData& damageData, int& radius, Int3& center) const;

    float collapsePercentsThresh = 50;
    int destructionVoxelsCountThresh = 0;
    int voxelsCount = -1;
    std::unique_ptr<VoxelsDamageJobsScheduler> damageJobsScheduler;
    bool _isCollapsed = false;
    int _initialVoxelsCount = 0;
    bool _isInitialized = false;
    DestructionTally _tally;
    // What the collapse added, which Recover takes away again.
    Host::ComponentHandle<Host::Rigidbody> _addedBody;
    Host::ComponentHandle<Host::BoxCollider> _addedBox;
};

class DestructableVoxelsRoot : public Host::Behaviour {
public:
    template <class V>
    void Fields(V&) {}

    void Start() override;
    // Every DestructableVoxels on this object and its active descendants,
    // found on the first call.
    const std::vector<Host::ComponentHandle<DestructableVoxels>>& Clusters();
    bool IsInitialized() const { return _isInitialized; }

private:
    Host::Routine WaitForClusters();
    bool AllLoaded();

    std::vector<Host::ComponentHandle<DestructableVoxels>> destructableVoxels;
    bool _found = false;
    bool _isInitialized = false;
};

} // namespace VoxelEngine

template <>
struct Host::EnumNames<VoxelEngine::DestructionColliderType> {
    static constexpr EnumName<VoxelEngine::DestructionColliderType> Values[] = {
        {VoxelEngine::DestructionColliderType::ConvexMesh, "ConvexMesh"},
        {VoxelEngine::DestructionColliderType::Box, "Box"}};
};
