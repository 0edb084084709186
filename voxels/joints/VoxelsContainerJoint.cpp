/*
 * Holds a part to its surroundings by watching the clusters that its spheres touch. Start launches
 * a routine that waits for the voxel root and then subscribes to those clusters, the part's own in
 * one list and the others in a second. Each integrity event drops a collapsed cluster from its
 * list; an empty list breaks the joint at once, and otherwise a dirty flag asks a slower routine
 * to repeat the sphere queries. Breaking is one-way and cancels the token that both routines
 * share. Clusters and containers are kept as handles, because they can be destroyed between
 * frames.
 */
#include "voxels/joints/VoxelsContainerJoint.h"

#include "host/physics/Collider.h"
#include "host/physics/PhysicsScene.h"
#include "host/scene/SceneObject.h"
#include "voxels/VoxelEngineConfig.h"
#include "voxels/clusters/VoxelsClustersDestructionContainer.h"
#include "voxels/destruction/TypedHandle.h"

#include <algorithm>

namespace VoxelEngine {

void VoxelsContainerJoint::Start() {
    jointCts = std::make_unique<Host::CancellationSource>();
    container = Object().GetHandle<VoxelsClustersDestructionContainer>();
    root = Object().GetHandle<DestructableVoxelsRoot>();
    if (!root.Get())
        if (DestructableVoxelsRoot* above = Object().GetBehaviourInParent<DestructableVoxelsRoot>(true))
            root = TypedHandle(*above);
    connectedClusters.clear();
    selfConnectedClusters.clear();
    StartRoutine(InitFixationRoutineAsync(jointCts->Token()));
}

// jointCts is still null if Start has not run.
void VoxelsContainerJoint::OnDestroy() {
    if (jointCts) jointCts->Cancel();
    UnsubscribeFromConnectedClusters();
}

Host::Routine VoxelsContainerJoint::InitFixationRoutineAsync(Host::CancellationToken token) {
    // Without a live root the spheres are fixed at once. The wait also ends when the root is
    // destroyed, and FixJoint then still runs; only cancellation skips it.
    if (root.IsAlive()) {
        co_await Host::WaitUntil(
            [&] { return !root.Get() || root.Get()->IsInitialized() || token.IsCancellationRequested(); });
        if (token.IsCancellationRequested()) co_return;
    }
    FixJoint();
    _isInitialized = true;
}

// The search starts at the parent transform, so the part's own container is not taken for the
// parent. At the top of the hierarchy the result is null.
VoxelsClustersDestructionContainer* VoxelsContainerJoint::FindParentContainer() const {
    const Host::Transform* parent = GetTransform().Parent();
    return parent ? parent->Owner().GetBehaviourInParent<VoxelsClustersDestructionContainer>(true) : nullptr;
}

// A sphere has a single radius, so only the x scale is applied: Radius 0.5 under an x scale of 2
// gives 1 in world units.
void VoxelsContainerJoint::Sphere(const JointData& joint, Host::Vector3& pos, float& rad) const {
    pos = GetTransform().TransformPoint(joint.Center);
    rad = joint.Radius * GetTransform().LossyScale().x;
}

// One query reports at most CheckCollidersCount (10) colliders, through the shared colliders
// array. The result has null entries for objects without DestructableVoxels, which callers must
// skip. Its pointers are raw, so use them before the next co_await.
std::vector<DestructableVoxels*> VoxelsContainerJoint::Overlap(const Host::Vector3& pos, float rad) {
    std::vector<DestructableVoxels*> found;
    Host::PhysicsScene* physics = Host::PhysicsScene::Find(GetScene());
    if (!physics) return found;
    const int count = physics->World().OverlapSphereNonAlloc(pos, rad, colliders, Host::PhysicsLayers::kAllLayers,
                                                             Host::QueryTriggerInteraction::Ignore);
    for (int i = 0; i < count; ++i)
        if (Host::SceneObject* object = physics->GetColliderObject(colliders[static_cast<size_t>(i)]))
            found.push_back(object->GetBehaviour<DestructableVoxels>());
    return found;
}

void VoxelsContainerJoint::FixJoint() {
    for (const JointData& joint : joints) {
        Host::Vector3 pos;
        float rad = 0;
        Sphere(joint, pos, rad);
        Join(pos, rad, parentOnlyMode);
    }
}

// Own clusters are marked fixed and watched in selfConnectedClusters, others are watched in
// connectedClusters. With parentOnly, another cluster counts only if the parent container holds
// it, so without a parent none does.
void VoxelsContainerJoint::Join(const Host::Vector3& pos, float rad, bool parentOnly) {
    VoxelsClustersDestructionContainer* own = container.Get();
    VoxelsClustersDestructionContainer* parent = parentOnly ? FindParentContainer() : nullptr;
    const auto self = TypedHandle(*this);
    for (DestructableVoxels* cluster : Overlap(pos, rad)) {
        if (!cluster) continue;
        const bool mine = own && own->GetClusterConnections(cluster) != nullptr;
        if (mine) {
            own->GetClusterConnections(cluster)->isFixed = true;
        } else if (parentOnly && !(parent && parent->ContainsCluster(cluster))) {
            continue;
        }
        // The callback holds a handle instead of this, so an event raised after the joint is gone
        // does nothing. The captured mine tells the handler which list the cluster went into.
        auto token = cluster->IntegrityChanged.Subscribe([self, mine](DestructableVoxels& changed) {
            if (VoxelsContainerJoint* live = self.Get()) live->HandleIntegrityChange(changed, mine);
        });
        (mine ? selfConnectedClusters : connectedClusters).push_back({TypedHandle(*cluster), token});
    }
}

// Losing either side is enough. With two watched building clusters, the first collapse leaves one
// and requests a re-check, and the second empties the list and breaks the joint.
void VoxelsContainerJoint::HandleIntegrityChange(DestructableVoxels& cluster, bool self) {
    std::vector<Watch>& list = self ? selfConnectedClusters : connectedClusters;
    if (cluster.IsCollapsed()) {
        auto it = std::find_if(list.begin(), list.end(), [&](const Watch& w) { return w.cluster.Get() == &cluster; });
        if (it != list.end()) {
            // The token must be read before erase destroys the entry that holds it.
            cluster.IntegrityChanged.Unsubscribe(it->token);
            list.erase(it);
        }
    }
    if (list.empty()) {
        BreakJoint();
        return;
    }
    // Later changes only set the flag, since one check routine serves the joint for its whole
    // life. With the config switch off, only an emptied list leads to a break from here.
    isConnectionDirty = true;
    if (VoxelEngineConfig::RunJointsCheckTask() && !isConnectionCheckTaskRun && jointCts) {
        isConnectionCheckTaskRun = true;
        StartRoutine(CheckConnectionAsync(jointCts->Token()));
    }
}

Host::Routine VoxelsContainerJoint::CheckConnectionAsync(Host::CancellationToken token) {
    VoxelsClustersDestructionContainer* parent = parentOnlyMode ? FindParentContainer() : nullptr;
    const auto parentHandle =
        parent ? TypedHandle(*parent) : Host::ComponentHandle<VoxelsClustersDestructionContainer>();
    while (!token.IsCancellationRequested()) {
        if (isConnectionDirty) {
            // The flag is cleared before the wait, so a change that arrives during the check sets
            // it again and gets a pass of its own.
            isConnectionDirty = false;
            co_await Host::NextFrame{};
            if (token.IsCancellationRequested()) co_return;
            bool holds = false;
            for (const JointData& joint : joints) {
                Host::Vector3 pos;
                float rad = 0;
                Sphere(joint, pos, rad);
                bool ownSide = false, otherSide = false;
                // Both containers are looked up again for each sphere, because frames pass between
                // spheres and either may be gone by then.
                VoxelsClustersDestructionContainer* own = container.Get();
                VoxelsClustersDestructionContainer* other = parentHandle.Get();
                for (DestructableVoxels* cluster : Overlap(pos, rad)) {
                    if (!cluster || cluster->IsCollapsed()) continue;
                    if (own && own->GetClusterConnections(cluster))
                        ownSide = true;
                    else if (!parentOnlyMode || !other || other->ContainsCluster(cluster))
                        otherSide = true;
                }
                // One sphere has to touch standing clusters of both sides. Two spheres that touch
                // one side each do not hold the joint.
                if (ownSide && otherSide) {
                    holds = true;
                    break;
                }
                // At most one sphere is queried per frame, which spreads the cost of a joint with
                // many spheres.
                co_await Host::NextFrame{};
                if (token.IsCancellationRequested()) co_return;
            }
            if (!holds) {
                BreakJoint();
                co_return;
            }
        }
        co_await Host::Seconds{CheckConnectionDelta};
    }
}

void VoxelsContainerJoint::BreakJoint() {
    if (_broken) return;
    // Set first, so that a nested call returns at once. Unsubscribing comes before
    // BreakFixedConnections, so events raised by that call no longer reach this joint.
    _broken = true;
    UnsubscribeFromConnectedClusters();
    if (VoxelsClustersDestructionContainer* own = container.Get()) own->BreakFixedConnections();
    if (jointCts) jointCts->Cancel();
}

// Handles of destroyed clusters yield null and are skipped. OnDestroy calls this again after a
// break, and then passes 0 instead of a token already used.
void VoxelsContainerJoint::UnsubscribeFromConnectedClusters() {
    for (std::vector<Watch>* list : {&connectedClusters, &selfConnectedClusters})
        for (const Watch& watch : *list)
            if (DestructableVoxels* cluster = watch.cluster.Get()) cluster->IntegrityChanged.Unsubscribe(watch.token);
    // The lists keep their entries; a broken joint does not re-form.
    for (std::vector<Watch>* list : {&connectedClusters, &selfConnectedClusters})
        for (Watch& watch : *list) watch.token = 0;
}

} // namespace VoxelEngine
