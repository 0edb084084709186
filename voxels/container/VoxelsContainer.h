// A voxel object: holds its grid (Data), has its render mesh rebuilt on a
// worker whenever the cells change, and keeps the object's mesh collider in
// step with that mesh. Non-forced collider updates within 0.2 s of unscaled
// time collapse into one.
//
// The object carries a Host::MeshRenderer (the mesh holder) and optionally a
// Host::MeshCollider. The mesh is in cell units: cell (0, 0, 0) starts at
// the object's local origin, one unit per cell.
#pragma once

#include "host/content/ResourceRef.h"
#include "host/jobs/JobSystem.h"
#include "host/physics/MeshCollider.h"
#include "host/render/MeshRenderer.h"
#include "host/scene/Behaviour.h"
#include "voxels/grid/NativeArray3d.h"
#include "voxels/grid/VoxelAssets.h"
#include "voxels/meshing/IMeshGenerationJobScheduler.h"
#include "voxels/meshing/SolidCore.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace VoxelEngine {

class VoxelsContainer : public Host::Behaviour {
public:
    static constexpr double ColliderUpdateCooldown = 0.2; // seconds of unscaled time

    VoxelsContainer() = default;
    // A copy takes the designer settings and the asset, not the grid or mesh.
    VoxelsContainer(const VoxelsContainer& other);
    ~VoxelsContainer() override;

    Host::ResourceRef<VoxelAsset> Asset;
    NativeArray3d<int> Data;
    bool updateMeshFilterOnStart = true;
    bool useBakeJob = false;

    template <class V>
    void Fields(V& v) {
        v("Asset", Asset);
        v("updateMeshFilterOnStart", updateMeshFilterOnStart);
        v("useBakeJob", useBakeJob);
        v("isColliderDisabled", isColliderDisabled);
    }

    // The pool its mesh and bake jobs run on (its scene's unless
    // set before the first build).
    void SetJobSystem(Host::JobSystem& jobs) { _jobs = &jobs; }
    // That pool; the jobs of objects built on this container run there too.
    Host::JobSystem& Jobs();

    void Start() override;
    void OnDestroy() override;

    // Back to the asset's grid: copied from the one kept by KeepAssetGrid, so
    // a recovery neither reads the asset nor allocates a new grid; read from
    // the asset when nothing was kept.
    Host::Routine Reload();
    // Keeps a copy of the grid as the asset gave it, for Reload. The objects
    // that lose cells and come back ask for it when they start.
    void KeepAssetGrid();
    Host::Routine RebuildMesh(bool forceUpdateCollider);
    // Replaces Data by the grid read from bytes (none: no change). A bad
    // asset throws VoxelAssetError and leaves Data without storage.
    Host::Routine Deserialize(std::optional<std::vector<uint8_t>> bytes, bool rebuildMesh);
    std::vector<uint8_t> Serialize() const;
    void SetMeshColliderActive(bool active);
    bool IsVoxelInner(int x, int y, int z) const;

    // A job that writes Data in place on a worker (a fracture). It is completed
    // before Data is read, replaced or freed on the main thread.
    void SetInPlaceJob(Host::JobHandle handle) { inPlaceJobHandle = std::move(handle); }
    void CompleteInPlaceJob() const;

    int VoxelsCount() const;
    bool IsInitialized() const { return _isInitialized; }
    bool IsColliderDisabled() const { return isColliderDisabled; }
    Host::MeshRenderer* MeshRenderer();
    Host::MeshCollider* MeshCollider() const { return meshCollider.Get(); }
    const std::shared_ptr<Host::Mesh>& DynamicMesh() const { return dynamicMesh; }

private:
    Host::Routine StartAsync();
    Host::Routine UpdateCollider(bool forceUpdateCollider);
    Host::Routine UpdateColliderAsync(Host::CancellationToken token);
    Host::MeshCollider* FindCollider();
    // Gives the renderer the solid core as its occluders (none if it draws another mesh).
    void ApplyOccluder();
    std::optional<std::vector<uint8_t>> AssetBytes() const;
    // False (and no change) without bytes; throws on a bad asset.
    bool ReplaceData(std::optional<std::vector<uint8_t>> bytes);
    // Gives the collider the mesh's collision data (baked, or baked here).
    // A mesh or collider over the mesh budget, or one there was no memory
    // for: the object keeps neither, and the error names the asset.
    [[noreturn]] void RefuseMesh(const std::string& why);
    // Rethrows a failed build or bake; the budget and memory ones refuse the mesh.
    [[noreturn]] void Fail(std::exception_ptr error);
    void AssignCollider(Host::MeshCollider& collider, const std::shared_ptr<Host::Mesh>& mesh,
                        std::shared_ptr<const Host::CollisionMesh> baked);
    Host::JobHandle ScheduleBake(const Host::Mesh& mesh, bool convex,
                                 std::shared_ptr<std::shared_ptr<const Host::CollisionMesh>>& result);

    bool isColliderDisabled = false;
    bool keepAssetGrid = false;
    NativeArray3d<int> assetGrid; // the asset's cells, when kept
    Host::ComponentHandle<Host::MeshRenderer> meshRenderer;
    Host::ComponentHandle<Host::MeshCollider> meshCollider;
    bool meshColliderLookedUp = false;
    std::shared_ptr<Host::Mesh> dynamicMesh;
    std::vector<CellBox> occluderCells; // solid in the cells of every mesh drawn until the last build ends
    uint64_t occluderBuild = 0;
    std::unique_ptr<IMeshGenerationJobScheduler> meshGenerationJobsScheduler;
    bool isDestroyed = false;
    std::unique_ptr<Host::CancellationSource> colliderUpdateCts;
    std::unique_ptr<Host::CancellationSource> lifeTimeCts;
    Host::JobHandle bakeMeshJobHandle;
    mutable Host::JobHandle inPlaceJobHandle;
    bool _isInitialized = false;
    Host::JobSystem* _jobs = nullptr;
};

} // namespace VoxelEngine
