/*
 * Loads a voxel grid from asset bytes, has a scheduler turn it into a mesh, and hands that mesh to
 * the renderer and, if there is one, the mesh collider. Start, Reload and Deserialize all lead to
 * RebuildMesh, which awaits the build and then starts a collider update, forced or after a
 * cooldown. The methods that load, mesh, count or free the grid first complete the job that may be
 * writing it in place. One cancellation source lasts from start to destruction; the other exists
 * while a delayed collider update is pending. Build and bake errors go through Fail, which always
 * throws.
 */
#include "voxels/container/VoxelsContainer.h"

#include "host/jobs/JobSystem.h"
#include "host/log/Log.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"
#include "voxels/VoxelEngineConfig.h"
#include "voxels/grid/NativeArray3dSerializer.h"
#include "voxels/meshing/BakeMeshJob.h"
#include "voxels/meshing/MeshGenerationJobsScheduler.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <utility>

namespace VoxelEngine {

// keepAssetGrid is not copied either, so a copy keeps no asset grid until KeepAssetGrid is called
// on it.
VoxelsContainer::VoxelsContainer(const VoxelsContainer& other)
    : Behaviour(other), Asset(other.Asset), updateMeshFilterOnStart(other.updateMeshFilterOnStart),
      useBakeJob(other.useBakeJob), isColliderDisabled(other.isColliderDisabled) {}

VoxelsContainer::~VoxelsContainer() {
    // A worker may still be writing into Data's storage, so the job must end before that storage
    // is freed.
    CompleteInPlaceJob();
    Data.Dispose();
    assetGrid.Dispose();
}

void VoxelsContainer::CompleteInPlaceJob() const {
    if (!inPlaceJobHandle.IsValid()) return;
    // Its error is its owner's to report; here only the grid must be free again.
    inPlaceJobHandle.Complete();
    // Cleared so that later calls return at once; the handle is mutable because const readers such
    // as VoxelsCount have to wait too.
    inPlaceJobHandle = {};
}

// The mesh scheduler receives this pool once, when RebuildMesh creates it, while each bake asks
// again. A pool set after the first build therefore reaches only the bakes.
Host::JobSystem& VoxelsContainer::Jobs() { return _jobs ? *_jobs : GetScene().Jobs(); }

void VoxelsContainer::Start() { StartRoutine(StartAsync()); }

std::optional<std::vector<uint8_t>> VoxelsContainer::AssetBytes() const {
    // A missing asset and an unreadable path both throw, so the returned optional always holds
    // bytes, though possibly none.
    if (!Asset.IsSet()) throw std::runtime_error("Voxel container \"" + Object().Name() + "\" has no asset");
    auto bytes = VoxelAssets::Read(Asset.path);
    if (!bytes) throw std::runtime_error("Voxel asset \"" + Asset.path + "\" not found");
    if (bytes->empty())
        Host::Log::Warning("Voxel asset \"" + Asset.path + "\" on \"" + Object().Name() +
                           "\" is an empty file; the object has no cells");
    return bytes;
}

// The grid is read here, in the caller's own routine step, so a bad asset
// ends that routine (and its caller never sees a half-loaded object).
Host::Routine VoxelsContainer::StartAsync() {
    lifeTimeCts = std::make_unique<Host::CancellationSource>();
    const bool loaded = ReplaceData(AssetBytes());
    // The copy is taken before the first await, while the cells are still as loaded. KeepAssetGrid
    // covers the other order, when it is called after the load.
    if (loaded && keepAssetGrid) {
        assetGrid.Dispose();
        assetGrid = Data.Copy(Allocator::Persistent);
    }
    if (loaded && updateMeshFilterOnStart) co_await RebuildMesh(true);
    // Set last, so whoever polls IsInitialized sees the grid loaded and, if asked for on start,
    // its mesh build finished.
    _isInitialized = true;
}

Host::Routine VoxelsContainer::Reload() {
    if (assetGrid.IsCreated()) {
        CompleteInPlaceJob();
        const auto cells = assetGrid.NativeArray.AsSpan();
        // Storage is replaced only when Data has none or its sizes differ, as after Deserialize
        // brought in another grid; otherwise the kept cells are copied over the current ones.
        if (!Data.IsCreated() || Data.SizeX != assetGrid.SizeX || Data.SizeY != assetGrid.SizeY ||
            Data.SizeZ != assetGrid.SizeZ) {
            Data.Dispose();
            Data = assetGrid.Copy(Allocator::Persistent);
        } else if (!cells.empty()) {
            std::copy(cells.begin(), cells.end(), Data.NativeArray.AsSpan().begin());
        }
        co_await RebuildMesh(true);
        co_return;
    }
    if (ReplaceData(AssetBytes())) co_await RebuildMesh(true);
}

void VoxelsContainer::KeepAssetGrid() {
    keepAssetGrid = true;
    // Before the load there is nothing to copy, and the flag alone makes StartAsync do it. A copy
    // already kept is never overwritten, so a later call cannot store damaged cells over it.
    if (assetGrid.IsCreated() || !Data.IsCreated()) return;
    CompleteInPlaceJob();
    assetGrid = Data.Copy(Allocator::Persistent);
}

Host::Routine VoxelsContainer::Deserialize(std::optional<std::vector<uint8_t>> bytes, bool rebuildMesh) {
    if (ReplaceData(std::move(bytes)) && rebuildMesh) co_await RebuildMesh(true);
}

bool VoxelsContainer::ReplaceData(std::optional<std::vector<uint8_t>> bytes) {
    if (!bytes) return false;
    CompleteInPlaceJob();
    // The old grid is freed before the new one is read, so the two do not take up memory together.
    Data.Dispose();
    try {
        Data = NativeArray3dSerializer::Deserialize(*bytes);
    } catch (const VoxelAssetError& e) {
        // Rethrown as the same type, with the asset and object named, so callers can still catch
        // it by type.
        throw VoxelAssetError(std::string(e.what()) + " (\"" + Asset.path + "\" on \"" + Object().Name() + "\")");
    }
    return true;
}

Host::Routine VoxelsContainer::RebuildMesh(bool forceUpdateCollider) {
    CompleteInPlaceJob();
    // The scheduler is chosen on the first build and kept; a later change of the setting does not
    // swap it.
    if (!meshGenerationJobsScheduler) {
        if (VoxelEngineConfig::UseOptimizedMeshGenerationAtRuntime())
            meshGenerationJobsScheduler = std::make_unique<OptimizedMeshGenerationJobsScheduler>(Jobs());
        else
            meshGenerationJobsScheduler = std::make_unique<MeshGenerationJobsScheduler>(Jobs());
    }
    Host::CancellationToken token = lifeTimeCts ? lifeTimeCts->Token() : Host::CancellationToken::None();
    // The mesh is refilled in place while the build runs, so until it ends the
    // occluder must hold for the old cells and the new alike.
    std::vector<CellBox> core = SolidCoreBoxes(Data);
    // Numbers the builds so that an older one can tell it has been overtaken: if build 1 ends when
    // the counter is at 2, it leaves occluderCells as narrowed for build 2.
    const uint64_t build = ++occluderBuild;
    occluderCells = SolidInBoth(core, occluderCells);
    ApplyOccluder();
    MeshJobResult result;
    co_await meshGenerationJobsScheduler->Run(Data, token, dynamicMesh, result);
    // Fail throws, so a failed build goes no further unless the object is already destroyed, in
    // which case the error is dropped.
    if (result.Error && !isDestroyed) Fail(result.Error);
    dynamicMesh = result.Mesh;
    if (isDestroyed) co_return;
    // With the newest build done, the old cells no longer limit the occluder and the full core can
    // be used. A build that gave no mesh keeps the narrower set.
    if (result.Mesh && build == occluderBuild) occluderCells = std::move(core);
    if (Host::MeshRenderer* renderer = MeshRenderer()) renderer->mesh = dynamicMesh;
    ApplyOccluder();
    // Started as a routine of its own, so whoever awaits the rebuild does not also wait out the
    // collider cooldown.
    if (!isColliderDisabled && FindCollider()) StartRoutine(UpdateCollider(forceUpdateCollider));
}

void VoxelsContainer::ApplyOccluder() {
    Host::MeshRenderer* renderer = MeshRenderer();
    if (!renderer) return;
    // Only over this object's own mesh, which is in cell units.
    renderer->occluderBoxes.clear();
    if (!dynamicMesh || renderer->mesh != dynamicMesh) return;
    for (const CellBox& cells : occluderCells) {
        const Host::Vector3 lo(cells.min[0], cells.min[1], cells.min[2]), hi(cells.max[0], cells.max[1], cells.max[2]);
        // Turns corners into centre and half size: 0 to 4 along x gives centre 2 and half size 2.
        renderer->occluderBoxes.push_back({(lo + hi) * 0.5f, (hi - lo) * 0.5f});
    }
}

// Takes the mesh away from the container, the renderer and the collider before throwing, so the
// object cannot collide with a shape it no longer shows. The grid itself stays.
void VoxelsContainer::RefuseMesh(const std::string& why) {
    dynamicMesh.reset();
    occluderCells.clear();
    if (Host::MeshRenderer* renderer = MeshRenderer()) {
        renderer->mesh.reset();
        renderer->occluderBoxes.clear();
    }
    if (Host::MeshCollider* collider = FindCollider()) {
        collider->SetEnabled(false);
        collider->SetMesh(nullptr);
    }
    throw VoxelAssetError("Voxel asset \"" + Asset.path + "\" on \"" + Object().Name() + "\": " + why +
                          "; the object keeps no mesh");
}

// Sorts the error by type by throwing it again. Errors other than the two caught here leave with
// their type and text unchanged. The pointer must not be null.
void VoxelsContainer::Fail(std::exception_ptr error) {
    try {
        std::rethrow_exception(std::move(error));
    } catch (const MeshBudgetError& e) {
        RefuseMesh(e.what());
    } catch (const std::bad_alloc&) {
        RefuseMesh("there is not enough memory for its mesh");
    }
}

Host::MeshRenderer* VoxelsContainer::MeshRenderer() {
    if (!meshRenderer.IsAlive()) meshRenderer = Object().GetHandle<Host::MeshRenderer>();
    return meshRenderer.Get();
}

Host::MeshCollider* VoxelsContainer::FindCollider() {
    // A miss is remembered as well, so an object without a collider is not searched again on each
    // rebuild; one added after the first lookup is not picked up.
    if (!meshColliderLookedUp) {
        meshCollider = Object().GetHandle<Host::MeshCollider>();
        meshColliderLookedUp = true;
    }
    return meshCollider.Get();
}

Host::JobHandle VoxelsContainer::ScheduleBake(const Host::Mesh& mesh, bool convex,
                                              std::shared_ptr<std::shared_ptr<const Host::CollisionMesh>>& result) {
    BakeMeshJob job = BakeMeshJob::From(mesh, convex, VoxelEngineConfig::MaxMeshTriangles());
    auto output = job.Result;
    // A slot owned by both the caller and the job: the worker fills it, and the caller reads it
    // only once the handle has completed. A cancelled update can drop its share while the worker
    // still has a valid place to write.
    result = std::make_shared<std::shared_ptr<const Host::CollisionMesh>>();
    auto into = result;
    // Bakes of one object are chained, so a new one starts only after the unfinished one before
    // it.
    Host::JobHandle after = bakeMeshJobHandle.IsCompleted() ? Host::JobHandle() : bakeMeshJobHandle;
    bakeMeshJobHandle = Jobs().ScheduleParallel(
        1, 1,
        [job = std::move(job), into](int index) mutable {
            job.Execute(index);
            *into = job.Result->Mesh;
        },
        after);
    return bakeMeshJobHandle;
}

void VoxelsContainer::AssignCollider(Host::MeshCollider& collider, const std::shared_ptr<Host::Mesh>& mesh,
                                     std::shared_ptr<const Host::CollisionMesh> baked) {
    // Read before the shape changes and written back at the end, so the setting survives whatever
    // the assignment does to it.
    const bool modifiable = collider.HasModifiableContacts();
    if (baked) {
        collider.SetMesh(std::move(baked));
    } else {
        // Baked here, on assignment: the same budget as the bake job's.
        const size_t budget = VoxelEngineConfig::MaxMeshTriangles();
        // Three indices make a triangle: 3000 indices are 1000 triangles, which pass a budget of
        // 1000 and are refused at 999.
        if (mesh->indices.size() / 3 > budget) RefuseMesh(MeshBudgetError(budget).what());
        try {
            collider.SetSharedMesh(mesh.get());
        } catch (...) {
            Fail(std::current_exception());
        }
    }
    collider.SetEnabled(true);
    collider.SetHasModifiableContacts(modifiable);
}

Host::Routine VoxelsContainer::UpdateCollider(bool forceUpdateCollider) {
    if (!forceUpdateCollider) {
        // The source doubles as the pending mark. Requests at 0, 0.05 and 0.15 s give one update
        // on the first frame from 0.2 s on, and it uses the mesh the renderer has by then.
        if (colliderUpdateCts) co_return; // merged into the pending update
        colliderUpdateCts = std::make_unique<Host::CancellationSource>();
        co_await UpdateColliderAsync(colliderUpdateCts->Token());
        co_return;
    }
    // A forced update replaces the pending one, which would only assign a collider again later.
    if (colliderUpdateCts) {
        colliderUpdateCts->Cancel();
        colliderUpdateCts.reset();
    }
    Host::MeshCollider* collider = FindCollider();
    if (!collider) co_return;
    // There is no shape to assign, and leaving the collider on would keep the old one solid.
    if (!dynamicMesh || dynamicMesh->vertices.empty()) {
        collider->SetEnabled(false);
        co_return;
    }
    std::shared_ptr<const Host::CollisionMesh> baked;
    if (useBakeJob) {
        std::shared_ptr<std::shared_ptr<const Host::CollisionMesh>> result;
        Host::JobHandle handle;
        try {
            handle = ScheduleBake(*dynamicMesh, collider->Convex(), result);
        } catch (...) {
            Fail(std::current_exception());
        }
        // The forced path blocks until the bake ends, so the collider fits the mesh when this step
        // returns; UpdateColliderAsync spreads the same wait over frames.
        handle.Complete();
        if (auto error = handle.Error()) Fail(error);
        baked = *result;
    }
    AssignCollider(*collider, dynamicMesh, std::move(baked));
}

Host::Routine VoxelsContainer::UpdateColliderAsync(Host::CancellationToken token) {
    const Host::Time& time = GetTime();
    const double endTime = time.RealTimeSinceStart() + ColliderUpdateCooldown;
    while (time.RealTimeSinceStart() < endTime) {
        co_await Host::NextFrame{};
        // Checked after each frame, since a forced update or OnDestroy may have run in between.
        if (token.IsCancellationRequested()) co_return;
    }
    if (isColliderDisabled) co_return; // stays pending until the next forced update
    Host::MeshRenderer* renderer = MeshRenderer();
    // Holding a share keeps this mesh alive through the bake even if the renderer is given
    // another.
    std::shared_ptr<Host::Mesh> mesh = renderer ? renderer->mesh : nullptr;
    if (!mesh || mesh->vertices.empty()) {
        if (Host::MeshCollider* collider = FindCollider()) collider->SetEnabled(false);
    } else {
        std::shared_ptr<const Host::CollisionMesh> baked;
        if (useBakeJob) {
            Host::MeshCollider* collider = FindCollider();
            std::shared_ptr<std::shared_ptr<const Host::CollisionMesh>> result;
            Host::JobHandle handle;
            try {
                handle = ScheduleBake(*mesh, collider && collider->Convex(), result);
            } catch (...) {
                Fail(std::current_exception());
            }
            co_await Host::WaitUntil([&] { return handle.IsCompleted() || token.IsCancellationRequested(); });
            // The collider may have been switched off during the bake; assigning now would enable
            // it again.
            if (token.IsCancellationRequested() || isColliderDisabled) co_return;
            if (auto error = handle.Error()) Fail(error);
            baked = *result;
        }
        // Looked up again because the collider may have gone during the wait.
        if (Host::MeshCollider* collider = FindCollider()) AssignCollider(*collider, mesh, std::move(baked));
    }
    // Clears the pending mark, so the next unforced request starts a new cooldown.
    if (colliderUpdateCts) {
        colliderUpdateCts->Cancel();
        colliderUpdateCts.reset();
    }
}

void VoxelsContainer::SetMeshColliderActive(bool active) {
    // Stored even when no collider is known, because RebuildMesh and the delayed update both
    // consult it.
    isColliderDisabled = !active;
    Host::MeshCollider* collider = meshCollider.Get();
    if (!collider) return;
    collider->SetEnabled(active);
    if (!active)
        collider->SetMesh(nullptr);
    else
        StartRoutine(UpdateCollider(true));
}

void VoxelsContainer::OnDestroy() {
    CompleteInPlaceJob();
    Data.Dispose();
    assetGrid.Dispose();
    dynamicMesh.reset();
    // Uses the handle as it stands, so destruction does not start a new component lookup.
    if (Host::MeshRenderer* renderer = meshRenderer.Get()) renderer->mesh.reset();
    // RebuildMesh checks this after its await, so a build that ends later leaves the renderer and
    // collider alone.
    isDestroyed = true;
    if (colliderUpdateCts) {
        colliderUpdateCts->Cancel();
        colliderUpdateCts.reset();
    }
    if (lifeTimeCts) {
        lifeTimeCts->Cancel();
        lifeTimeCts.reset();
    }
}

std::vector<uint8_t> VoxelsContainer::Serialize() const {
    CompleteInPlaceJob();
    return NativeArray3dSerializer::Serialize(Data, true);
}

// True when all six face neighbours are solid; the cell's own value is not tested. A neighbour
// outside the grid counts as empty, so in a solid 3x3x3 grid only (1, 1, 1) is inner.
bool VoxelsContainer::IsVoxelInner(int x, int y, int z) const {
    static constexpr int sides[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    if (!Data.IsCreated() || !Data.IsCoordsValid(x, y, z)) return false;
    for (const auto& s : sides) {
        int nx = x + s[0], ny = y + s[1], nz = z + s[2];
        if (!Data.IsCoordsValid(nx, ny, nz) || Data(nx, ny, nz) == 0) return false;
    }
    return true;
}

// Walks the whole grid on each call, which is why DestructableVoxels caches the result.
int VoxelsContainer::VoxelsCount() const {
    CompleteInPlaceJob();
    int count = 0;
    for (int cell : Data.NativeArray.AsSpan()) count += cell != 0;
    return count;
}

} // namespace VoxelEngine
