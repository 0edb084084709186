/*
 * Turns a hit into flying fragments. Hit starts RunDamageJob, which converts world-space damage
 * into cells, has the scheduler cut the grid on a worker, and on resuming packs selected fragments
 * into small grids for the installed factory before starting a mesh rebuild. Enlarged fragment
 * sizes and the cached cell count persist between hits until Recover resets them. Start comes
 * first, because it keeps the asset grid and records the sizes that Recover returns to.
 */
#include "voxels/fracture/VoxelsFractureObject.h"

#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"
#include "voxels/VoxelEngineConfig.h"
#include "voxels/destruction/DamageVoxelsJob.h"
#include "voxels/fracture/DynamicVoxelsObject.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace VoxelEngine {

namespace {
std::shared_ptr<IFractureFactory>& InstalledFactory() {
    static std::shared_ptr<IFractureFactory> factory;
    return factory;
}

// Converting a double outside the range of int is undefined, so the nearest limit is returned
// instead. NaN fails up == up and gives INT_MAX; 7.5 gives 8.
int SaturatingCeil(double value) {
    const double up = std::ceil(value);
    if (!(up == up) || up >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (up <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(up);
}
} // namespace

// The default is made on first use, and again after the installed factory has been cleared. The
// reference is only sure to hold until the next SetFractureFactory, so RunDamageJob fetches it
// anew for each fragment.
IFractureFactory& VoxelsFractureEngine::FractureFactory() {
    auto& factory = InstalledFactory();
    if (!factory) factory = std::make_shared<DefaultFractureFactory>();
    return *factory;
}

void VoxelsFractureEngine::SetFractureFactory(std::shared_ptr<IFractureFactory> factory) {
    InstalledFactory() = std::move(factory);
}

Host::Routine VoxelsFractureJobsScheduler::Run(VoxelsContainer& container, int radius, int minSize, int maxSize,
                                               bool collapseHangingParts, Int3 localPoint,
                                               std::shared_ptr<FractureData> result) {
    auto job = std::make_shared<FractureVoxelsJob>();
    auto cut = std::make_shared<FractureData>();
    job->Radius = radius;
    job->MinSize = minSize;
    job->MaxSize = maxSize;
    job->CollapseHangingVoxels = collapseHangingParts;
    job->LocalPoint = localPoint;
    job->Voxels = container.Data;
    // Result is a raw pointer, so the scheduled lambda holds cut as well as job; both then outlive
    // this routine if it ends while the worker is still running.
    job->Result = cut.get();
    // Cuts write the grid in place and must not overlap, so a new one is chained behind an
    // unfinished predecessor.
    const Host::JobHandle after =
        lastJobHandle.IsValid() && !lastJobHandle.IsCompleted() ? lastJobHandle : Host::JobHandle();
    const Host::JobHandle handle = _jobs.Schedule([job, cut] { job->Execute(); }, after);
    lastJobHandle = handle;
    container.SetInPlaceJob(handle);
    // A later hit's job runs after this one, so waiting for the last covers both.
    co_await Host::WaitUntil([this] { return lastJobHandle.IsCompleted(); });
    handle.Complete();
    // Rethrown before the move, so a failed cut leaves result untouched.
    if (auto error = handle.Error()) std::rethrow_exception(error);
    *result = std::move(*cut);
}

// Takes over the container link and the designer's settings only. Scheduler, cancellation source,
// counts and tally start at their defaults, so a copy needs its own Start.
VoxelsFractureObject::VoxelsFractureObject(const VoxelsFractureObject& other)
    : Behaviour(other), voxelsContainer(other.voxelsContainer), toughness(other.toughness),
      minFractureSize(other.minFractureSize), maxFractureSize(other.maxFractureSize),
      collapseHangingParts(other.collapseHangingParts) {}

VoxelsContainer* VoxelsFractureObject::Container() const {
    if (VoxelsContainer* own = voxelsContainer.Get()) return own;
    return Object().GetBehaviour<VoxelsContainer>();
}

void VoxelsFractureObject::Start() {
    lifeTimeCts = std::make_unique<Host::CancellationSource>();
    _designMinSize = minFractureSize;
    _designMaxSize = maxFractureSize;
    if (VoxelsContainer* container = Container()) container->KeepAssetGrid();
    _initialVoxelsCount = VoxelsCount();
    _isInitialized = true;
}

void VoxelsFractureObject::OnDestroy() {
    // Cancelled first, so that a routine resuming later stops before it builds fragments.
    if (lifeTimeCts) {
        lifeTimeCts->Cancel();
        lifeTimeCts.reset();
    }
    if (VoxelsContainer* container = Container()) container->CompleteInPlaceJob();
}

// A negative voxelsCount means unknown. The answer is cached until MarkDirty or Recover, including
// the 0 given when there is no container.
int VoxelsFractureObject::VoxelsCount() {
    if (voxelsCount >= 0) return voxelsCount;
    VoxelsContainer* container = Container();
    voxelsCount = container ? container->VoxelsCount() : 0;
    return voxelsCount;
}

// Scales both sizes by r / t, rounding up, once r exceeds t. With r = 25 and t = 10, sizes 3 and
// 10 become 8 and 25. A threshold of zero or less turns the enlarging off.
void VoxelsFractureObject::EnlargeSizes(int r, int t, int& minSize, int& maxSize) {
    if (t <= 0 || r <= t) return;
    const double factor = static_cast<double>(r) / static_cast<double>(t);
    minSize = SaturatingCeil(factor * minSize);
    maxSize = SaturatingCeil(factor * maxSize);
}

// Rounds the division up so the limit holds: 25 fragments with a limit of 10 give step 3, which
// builds indices 0, 3, ... 24, nine in all. A limit of zero or less builds every fragment.
int VoxelsFractureObject::FragmentStep(int count, int maxFractures) {
    if (maxFractures <= 0 || count <= maxFractures) return 1;
    return (count + maxFractures - 1) / maxFractures;
}

void VoxelsFractureObject::Hit(const Host::Vector3& pos, float radius, const Host::Vector3& force) {
    auto damage = std::make_shared<ForceDamageData>(pos, force, radius);
    auto result = std::make_shared<FractureData>();
    StartRoutine(
        RunDamageJob(std::move(damage), result, lifeTimeCts ? lifeTimeCts->Token() : Host::CancellationToken{}));
}

Host::Routine VoxelsFractureObject::RunDamageJob(std::shared_ptr<const IForceDamageData> damageData,
                                                 std::shared_ptr<FractureData> result,
                                                 Host::CancellationToken cancellationToken) {
    VoxelsContainer* container = Container();
    if (!container || !damageData || !container->Data.IsCreated()) co_return;
    const Host::Transform& transform = container->GetTransform();
    const int r = DamageCellRadius(damageData->Radius(), toughness * transform.LossyScale().x);
    // The members themselves are passed by reference, so the enlarged sizes stay for later hits,
    // and further large hits multiply them again.
    EnlargeSizes(r, VoxelEngineConfig::IncreaseFractureSizeRadiusThreshold(), minFractureSize, maxFractureSize);
    const Int3 center = TruncateToCell(transform.InverseTransformPoint(damageData->WorldPoint()));
    const int before = VoxelsCount();
    if (!fractureJobsScheduler)
        fractureJobsScheduler = std::make_unique<VoxelsFractureJobsScheduler>(container->Jobs());
    co_await fractureJobsScheduler->Run(*container, r, minFractureSize, maxFractureSize, collapseHangingParts, center,
                                        result);
    if (cancellationToken.IsCancellationRequested()) {
        *result = {};
        co_return;
    }
    const int count = static_cast<int>(result->ClustersLengths.size());
    const int step = FragmentStep(count, VoxelEngineConfig::MaxFracturesPerObject());
    size_t start = 0;
    int cut = 0;
    for (int i = 0; i < count; ++i) {
        const int length = result->ClustersLengths[static_cast<size_t>(i)];
        cut += length;
        // A skipped fragment is still gone from the grid, so its cells count into cut and start
        // moves past them all the same.
        if (i % step == 0 && length > 0) {
            Int3 lo{INT_MAX, INT_MAX, INT_MAX}, hi{INT_MIN, INT_MIN, INT_MIN};
            for (size_t v = start; v < start + static_cast<size_t>(length); ++v)
                for (int a = 0; a < 3; ++a) {
                    lo[a] = std::min(lo[a], result->Voxels[v].Position[a]);
                    hi[a] = std::max(hi[a], result->Voxels[v].Position[a]);
                }
            // Bounds are inclusive, hence the + 1: cells 4 to 6 need a width of 3. Subtracting lo
            // moves the lowest corner to index 0.
            NativeArray3d<int> grid(hi[0] - lo[0] + 1, hi[1] - lo[1] + 1, hi[2] - lo[2] + 1);
            for (size_t v = start; v < start + static_cast<size_t>(length); ++v) {
                const FractureVoxelData& cell = result->Voxels[v];
                grid(cell.Position[0] - lo[0], cell.Position[1] - lo[1], cell.Position[2] - lo[2]) = cell.Color;
            }
            // The low corner becomes cell (0, 0, 0) of the new grid, the cell whose world place
            // the factory expects.
            const Host::Vector3 worldPos = GetTransform().TransformPoint(
                Host::Vector3(static_cast<float>(lo[0]), static_cast<float>(lo[1]), static_cast<float>(lo[2])));
            VoxelsFractureEngine::FractureFactory().Create(*this, std::move(grid), length, worldPos, damageData);
            ++_tally.fragments;
        }
        start += static_cast<size_t>(length);
    }
    voxelsCount = before - cut;
    ++_tally.hits;
    _tally.cellsRemoved += cut;
    container->StartRoutine(container->RebuildMesh(false));
}

void VoxelsFractureObject::Recover() {
    ++_tally.recovers;
    voxelsCount = -1;
    minFractureSize = _designMinSize;
    maxFractureSize = _designMaxSize;
    if (VoxelsContainer* container = Container()) container->StartRoutine(container->Reload());
}

} // namespace VoxelEngine
