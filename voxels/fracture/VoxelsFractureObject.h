// A voxel object that breaks into flying fragments when hit: the fracture
// job cuts the hit sphere into fragments on a worker, writing the grid in
// place; the fragments are built on the main thread by the installed
// factory. Recover gives the container back the asset's grid (kept since
// start, so nothing is read or allocated) and restores the designer's
// fragment sizes, which large hits may have enlarged.
#pragma once

#include "host/jobs/JobSystem.h"
#include "host/scene/Behaviour.h"
#include "host/tasks/CancellationToken.h"
#include "voxels/container/VoxelsContainer.h"
#include "voxels/destruction/DamageData.h"
#include "voxels/fracture/FractureVoxelsJob.h"

#include <memory>

namespace VoxelEngine {

class VoxelsFractureJobsScheduler {
public:
    explicit VoxelsFractureJobsScheduler(Host::JobSystem& jobs) : _jobs(jobs) {}
    // Runs the cut after this scheduler's previous one and fills result once
    // it (and any later one) has completed. The container must stay alive
    // meanwhile; it completes the job itself before touching its grid.
    Host::Routine Run(VoxelsContainer& container, int radius, int minSize, int maxSize, bool collapseHangingParts,
                      Int3 localPoint, std::shared_ptr<FractureData> result);
    const Host::JobHandle& LastJobHandle() const { return lastJobHandle; }

private:
    Host::JobSystem& _jobs;
    Host::JobHandle lastJobHandle;
};

class VoxelsFractureObject : public Host::Behaviour, public IDestructibleVoxels {
public:
    Host::ComponentHandle<VoxelsContainer> voxelsContainer; // this object's own when unset
    float toughness = 1;
    int minFractureSize = 3;
    int maxFractureSize = 10;
    bool collapseHangingParts = true;

    VoxelsFractureObject() = default;
    VoxelsFractureObject(const VoxelsFractureObject& other);

    template <class V>
    void Fields(V& v) {
        v("voxelsContainer", voxelsContainer);
        v("toughness", toughness);
        v("minFractureSize", minFractureSize);
        v("maxFractureSize", maxFractureSize);
        v("collapseHangingParts", collapseHangingParts);
    }

    void Start() override;
    void OnDestroy() override;

    VoxelsContainer* Container() const;
    bool IsInitialized() const override { return _isInitialized; }
    int InitialVoxelsCount() const override { return _initialVoxelsCount; }
    int VoxelsCount() override;
    void SetVoxelsCount(int count) { voxelsCount = count; }
    void MarkDirty() { voxelsCount = -1; }

    void Hit(const Host::Vector3& pos, float radius, const Host::Vector3& force);
    // Cuts the hit and makes its fragments; result gets the cut cells (empty
    // when the object went away meanwhile).
    Host::Routine RunDamageJob(std::shared_ptr<const IForceDamageData> damageData, std::shared_ptr<FractureData> result,
                               Host::CancellationToken cancellationToken);
    void Recover() override;

    const DestructionTally& Tally() const { return _tally; }
    // The fragment sizes after a hit of r cells with the enlarging threshold t.
    static void EnlargeSizes(int r, int t, int& minSize, int& maxSize);
    // Which fragments of count are built when at most maxFractures may be.
    static int FragmentStep(int count, int maxFractures);

private:
    std::unique_ptr<VoxelsFractureJobsScheduler> fractureJobsScheduler;
    std::unique_ptr<Host::CancellationSource> lifeTimeCts;
    int voxelsCount = -1;
    int _initialVoxelsCount = 0;
    bool _isInitialized = false;
    int _designMinSize = 3, _designMaxSize = 10;
    DestructionTally _tally;
};

} // namespace VoxelEngine
