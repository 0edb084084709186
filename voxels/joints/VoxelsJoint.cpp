/*
 * Keeps a live set of the standing clusters inside one sphere and publishes whether there are any.
 * While the object is enabled, a routine queries the sphere, waits, raises FixationUpdated, and
 * then sleeps until a cluster's integrity change sets isDirty. When a held joint finds no
 * clusters, it raises FixationBroken and the routine ends.
 */
#include "voxels/joints/VoxelsJoint.h"

#include "host/physics/PhysicsScene.h"
#include "host/scene/SceneObject.h"
#include "voxels/destruction/TypedHandle.h"

namespace VoxelEngine {

void VoxelsJoint::OnEnable() {
    // The old routine must be cancelled before its source is replaced, or it would go on beside
    // the new one.
    if (lifetimeCts) lifetimeCts->Cancel();
    lifetimeCts = std::make_unique<Host::CancellationSource>();
    StartRoutine(UpdateFixationsAsync(lifetimeCts->Token()));
}

void VoxelsJoint::OnDisable() {
    if (lifetimeCts) lifetimeCts->Cancel();
}

void VoxelsJoint::OnDestroy() {
    if (lifetimeCts) lifetimeCts->Cancel();
    Unsubscribe();
}

void VoxelsJoint::Unsubscribe() {
    for (const Watch& watch : fixations)
        if (DestructableVoxels* cluster = watch.cluster.Get()) cluster->IntegrityChanged.Unsubscribe(watch.token);
    fixations.clear();
}

// Rebuilds the set from nothing, so old subscriptions are dropped first and do not pile up. The
// query reports at most FixationCollidersCount (4) colliders.
void VoxelsJoint::UpdateFixations() {
    Unsubscribe();
    if (Host::PhysicsScene* physics = Host::PhysicsScene::Find(GetScene())) {
        const int count = physics->World().OverlapSphereNonAlloc(GetTransform().TransformPoint(center), fixationRadius,
                                                                 overlapColliders);
        const auto self = TypedHandle(*this);
        for (int i = 0; i < count; ++i) {
            Host::SceneObject* object = physics->GetColliderObject(overlapColliders[static_cast<size_t>(i)]);
            DestructableVoxels* cluster = object ? object->GetBehaviour<DestructableVoxels>() : nullptr;
            if (!cluster || cluster->IsCollapsed()) continue;
            const auto token = cluster->IntegrityChanged.Subscribe([self](DestructableVoxels&) {
                if (VoxelsJoint* live = self.Get()) live->isDirty = true;
            });
            fixations.push_back({TypedHandle(*cluster), token});
        }
    }
    isDirty = false;
}

Host::Routine VoxelsJoint::UpdateFixationsAsync(Host::CancellationToken token) {
    for (;;) {
        if (token.IsCancellationRequested()) co_return;
        UpdateFixations();
        co_await Host::Seconds{FixationUpdateTimeSpan};
        if (token.IsCancellationRequested()) co_return;
        const bool wasFixed = _isFixed;
        // The state is published half a second after the query. A sphere that has held nothing yet
        // is not broken: it queries again each round until it finds a cluster.
        _isFixed = !fixations.empty();
        FixationUpdated.Raise();
        if (wasFixed && !_isFixed) {
            // Deactivation comes first, so listeners of FixationBroken find the object already
            // inactive.
            if (disableOnFixationBreak) Object().SetActive(false);
            FixationBroken.Raise();
            co_return;
        }
        if (_isFixed)
            while (!isDirty) {
                co_await Host::Seconds{FixationUpdateTimeSpan};
                if (token.IsCancellationRequested()) co_return;
            }
    }
}

} // namespace VoxelEngine
