// A simple watcher: one sphere that records which standing clusters hold it,
// reports every update, and reports once (optionally deactivating its own
// object) when the last of them is gone.
#pragma once

#include "host/physics/PhysicsTypes.h"
#include "host/scene/Behaviour.h"
#include "host/tasks/CancellationToken.h"
#include "voxels/destruction/DestructableVoxels.h"

#include <array>
#include <memory>
#include <vector>

namespace VoxelEngine {

class VoxelsJoint : public Host::Behaviour {
public:
    static constexpr int FixationCollidersCount = 4;
    static constexpr double FixationUpdateTimeSpan = 0.5;

    VoxelsEvent<> FixationBroken;
    VoxelsEvent<> FixationUpdated;

    float fixationRadius = 1; // world units, not scaled
    Host::Vector3 center{0.0f};
    bool disableOnFixationBreak = false;

    VoxelsJoint() = default;
    VoxelsJoint(const VoxelsJoint& other)
        : Behaviour(other), fixationRadius(other.fixationRadius), center(other.center),
          disableOnFixationBreak(other.disableOnFixationBreak) {}

    template <class V>
    void Fields(V& v) {
        v("fixationRadius", fixationRadius);
        v("center", center);
        v("disableOnFixationBreak", disableOnFixationBreak);
    }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    bool IsFixed() const { return _isFixed; }
    void UpdateFixations();
    void MarkDirty() { isDirty = true; }

private:
    struct Watch {
        Host::ComponentHandle<DestructableVoxels> cluster;
        VoxelsEvent<DestructableVoxels&>::Token token;
    };
    Host::Routine UpdateFixationsAsync(Host::CancellationToken token);
    void Unsubscribe();

    std::array<Host::ColliderId, FixationCollidersCount> overlapColliders{};
    std::vector<Watch> fixations;
    bool isDirty = false;
    std::unique_ptr<Host::CancellationSource> lifetimeCts;
    bool _isFixed = false;
};

} // namespace VoxelEngine
