// Ties a building part (its own cluster container) to the building it stands
// on, found through overlap spheres: each sphere fixes the part's own
// clusters it touches and watches the other building's clusters it touches.
// When every watched cluster on one side has collapsed, or a re-check finds
// no sphere still touching both sides, the joint breaks and the part falls.
#pragma once

#include "host/math/Math.h"
#include "host/physics/PhysicsTypes.h"
#include "host/scene/Behaviour.h"
#include "host/tasks/CancellationToken.h"
#include "voxels/destruction/DestructableVoxels.h"

#include <array>
#include <memory>
#include <vector>

namespace VoxelEngine {

class VoxelsClustersDestructionContainer;

struct JointData {
    float Radius = 0;           // in the joint object's local units
    Host::Vector3 Center{0.0f}; // in the joint object's local space

    template <class V>
    void Fields(V& v) {
        v("Radius", Radius);
        v("Center", Center);
    }
};

class VoxelsContainerJoint : public Host::Behaviour {
public:
    static constexpr int CheckCollidersCount = 10;
    static constexpr double CheckConnectionDelta = 0.5;

    std::vector<JointData> joints{JointData{}};
    bool parentOnlyMode = true;

    VoxelsContainerJoint() = default;
    VoxelsContainerJoint(const VoxelsContainerJoint& other)
        : Behaviour(other), joints(other.joints), parentOnlyMode(other.parentOnlyMode) {}

    template <class V>
    void Fields(V& v) {
        v("joints", joints);
        v("parentOnlyMode", parentOnlyMode);
    }

    void Start() override;
    void OnDestroy() override;

    bool IsInitialized() const { return _isInitialized; }
    bool IsBroken() const { return _broken; }
    VoxelsClustersDestructionContainer* FindParentContainer() const;
    void FixJoint();
    void BreakJoint();
    size_t ConnectedCount() const { return connectedClusters.size(); }
    size_t SelfConnectedCount() const { return selfConnectedClusters.size(); }

private:
    struct Watch {
        Host::ComponentHandle<DestructableVoxels> cluster;
        VoxelsEvent<DestructableVoxels&>::Token token;
    };

    Host::Routine InitFixationRoutineAsync(Host::CancellationToken token);
    Host::Routine CheckConnectionAsync(Host::CancellationToken token);
    void Join(const Host::Vector3& pos, float rad, bool parentOnly);
    void HandleIntegrityChange(DestructableVoxels& cluster, bool self);
    void UnsubscribeFromConnectedClusters();
    // Found colliders' voxel clusters, in the query's order.
    std::vector<DestructableVoxels*> Overlap(const Host::Vector3& pos, float rad);
    void Sphere(const JointData& joint, Host::Vector3& pos, float& rad) const;

    Host::ComponentHandle<VoxelsClustersDestructionContainer> container;
    Host::ComponentHandle<DestructableVoxelsRoot> root;
    std::vector<Watch> connectedClusters, selfConnectedClusters;
    std::array<Host::ColliderId, CheckCollidersCount> colliders{};
    std::unique_ptr<Host::CancellationSource> jointCts;
    bool isConnectionDirty = false;
    bool isConnectionCheckTaskRun = false;
    bool _isInitialized = false;
    bool _broken = false;
};

} // namespace VoxelEngine
