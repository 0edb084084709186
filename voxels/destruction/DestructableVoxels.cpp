/*
 * Applies hits to a container's grid, tracks how many solid cells remain, and collapses the object
 * once enough are gone. Both damage paths convert the hit to a sphere of cells, empty it, lower
 * the cached count, request a new mesh and end in HandleDamage, which raises events and decides on
 * collapse. A collapse can detach the object from its root and give it a rigid body; recovery
 * removes what was added and reloads the grid. The root type gathers the clusters below it and
 * becomes initialized once their containers are.
 */
#include "voxels/destruction/DestructableVoxels.h"

#include "host/physics/MeshCollider.h"
#include "host/random/SeededRandom.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"
#include "voxels/destruction/TypedHandle.h"

#include <algorithm>
#include <cmath>

namespace VoxelEngine {

DestructableVoxels::DestructableVoxels(const DestructableVoxels& other)
    : Behaviour(other), voxelsContainer(other.voxelsContainer), makePhysicalOnCollapse(other.makePhysicalOnCollapse),
      destructionCollider(other.destructionCollider), interpolation(other.interpolation),
      collapsePercentsThresh(other.collapsePercentsThresh) {}

// The assigned container wins over one on the same object. The result can be null, so callers
// check it.
VoxelsContainer* DestructableVoxels::Container() const {
    if (VoxelsContainer* own = voxelsContainer.Get()) return own;
    return Object().GetBehaviour<VoxelsContainer>();
}

void DestructableVoxels::Start() {
    // The container reads its grid in its own start step, which runs first.
    if (VoxelsContainer* container = Container()) container->KeepAssetGrid();
    // This first count is the baseline for the threshold and for every later collapse check.
    _initialVoxelsCount = VoxelsCount();
    RecalculateDestructionThresh();
    _isInitialized = true;
}

int DestructableVoxels::VoxelsCount() {
    // A negative value means unknown. The grid is scanned once, and hits then subtract what they
    // removed.
    if (voxelsCount >= 0) return voxelsCount;
    VoxelsContainer* container = Container();
    voxelsCount = container ? container->VoxelsCount() : 0;
    return voxelsCount;
}

void DestructableVoxels::SetCollapsePercentsThresh(float percents) {
    collapsePercentsThresh = std::clamp(percents, 0.0f, 100.0f);
    // Before Start there is no baseline yet; Start computes the threshold itself.
    if (_isInitialized) RecalculateDestructionThresh();
}

void DestructableVoxels::RecalculateDestructionThresh() {
    // Rounds down: 30 percent of 125 cells is 37.5, so the 37th lost cell brings the collapse. At
    // 0 percent the first hit is enough.
    destructionVoxelsCountThresh =
        static_cast<int>(std::trunc(static_cast<double>(collapsePercentsThresh) * _initialVoxelsCount / 100.0));
}

// The caller must have checked that there is a container. Only the x scale is used, so the sphere
// is round in cells: radius 1 at scale 0.4 gives 2.5, rounded up to 3.
void DestructableVoxels::SphereOf(const IDamageData& damageData, int& radius, Int3& center) const {
    const Host::Transform& transform = Container()->GetTransform();
    radius = DamageCellRadius(damageData.Radius(), transform.LossyScale().x);
    center = TruncateToCell(transform.InverseTransformPoint(damageData.WorldPoint()));
}

Host::Routine DestructableVoxels::RunDamageJob(std::shared_ptr<const IDamageData> damageData,
                                               std::shared_ptr<std::vector<VoxelData>> removed) {
    VoxelsContainer* container = Container();
    if (!container || !damageData) co_return;
    int radius = 0;
    Int3 center{};
    SphereOf(*damageData, radius, center);
    // Counted before cells are emptied. With 100 cells and 8 removed this gives 92; a first scan
    // after the job would already find 92 and then lose 8 more.
    const int before = VoxelsCount();
    if (!damageJobsScheduler) damageJobsScheduler = std::make_unique<VoxelsDamageJobsScheduler>(container->Jobs());
    *removed = damageJobsScheduler->Run(container->Data, radius, center);
    voxelsCount = before - static_cast<int>(removed->size());
    ++_tally.hits;
    _tally.cellsRemoved += static_cast<int>(removed->size());
    // Awaited first, so a collapse that fits a box collider takes the bounds of the rebuilt mesh.
    co_await container->RebuildMesh(false);
    HandleDamage(*damageData);
}

void DestructableVoxels::Damage(const IDamageData& damageData, std::vector<VoxelData>& damagedVoxels) {
    VoxelsContainer* container = Container();
    if (!container) return;
    // Called to fill the cache before the job changes the grid; the subtraction below needs a
    // known count.
    VoxelsCount();
    int radius = 0;
    Int3 center{};
    SphereOf(damageData, radius, center);
    // The caller's list may already hold cells from earlier hits, so only those added past this
    // point are counted.
    const size_t first = damagedVoxels.size();
    DamageVoxelsJob{radius, center, container->Data, &damagedVoxels}.Execute();
    voxelsCount -= static_cast<int>(damagedVoxels.size() - first);
    ++_tally.hits;
    _tally.cellsRemoved += static_cast<int>(damagedVoxels.size() - first);
    container->StartRoutine(container->RebuildMesh(false));
    HandleDamage(damageData);
}

bool DestructableVoxels::CheckIfNeedCollapse() {
    return _initialVoxelsCount - VoxelsCount() >= destructionVoxelsCountThresh;
}

void DestructableVoxels::HandleDamage(const IDamageData& damageData) {
    if (_isCollapsed) return;
    // Decided before the event, so subscribers that change the grid do not alter the outcome of
    // this hit. Once collapsed, further hits raise nothing here.
    const bool need = CheckIfNeedCollapse();
    if (Damaged.HasSubscribers()) Damaged.Raise(DamageEventData{this, &damageData});
    if (need)
        Collapse();
    else
        IntegrityChanged.Raise(*this);
}

void DestructableVoxels::Collapse() {
    if (_isCollapsed) return;
    // The root is looked up before MakePhysical, which moves the object out from under it.
    if (Object().GetBehaviourInParent<DestructableVoxelsRoot>(true)) ++_tally.collapsesInBuilding;
    if (makePhysicalOnCollapse) MakePhysical();
    _isCollapsed = true;
    ++_tally.collapses;
    IntegrityChanged.Raise(*this);
}

float DestructableVoxels::CollapsedMass(int count) {
    return std::max(static_cast<float>(count) * Constants::VoxelWeight, Constants::MinCollapsedMass);
}

void DestructableVoxels::MakePhysical() {
    UnRoot();
    GenerateDestructionCollider();
    Host::Rigidbody* body = Object().GetBehaviour<Host::Rigidbody>();
    // A body that was already there only gets the new mass and is woken. It is not recorded in
    // _addedBody, so recovery leaves it in place.
    if (!body) {
        body = &Object().AddBehaviour<Host::Rigidbody>();
        _addedBody = TypedHandle(*body);
        body->SetInterpolation(interpolation);
        body->SetSolverIterations(Constants::DestructableSolverIterations);
        // The spin is drawn from the object's own state, so a replayed run spins alike.
        Host::SeededRandom random(static_cast<uint64_t>(InstanceId()) * 7919u + static_cast<uint64_t>(VoxelsCount()));
        const Host::Vector3 axis = random.InsideUnitSphere();
        const float magnitude = random.Range(CollapseTorqueMin, CollapseTorqueMax);
        body->AddTorque(axis * magnitude, Host::ForceMode::Acceleration);
    }
    body->SetMass(CollapsedMass(VoxelsCount()));
    body->WakeUp();
}

void DestructableVoxels::UnRoot() {
    Host::Transform* parent = GetTransform().Parent();
    if (!parent) return;
    DestructableVoxelsRoot* root = Object().GetBehaviourInParent<DestructableVoxelsRoot>(true);
    if (!root) return;
    Host::Transform* rootParent = root->GetTransform().Parent();
    // Moves the object up beside its root, or to no parent when the root has none.
    Object().SetParent(rootParent ? &rootParent->Owner() : nullptr, true);
}

void DestructableVoxels::GenerateDestructionCollider() {
    VoxelsContainer* container = Container();
    if (!container) return;
    if (destructionCollider == DestructionColliderType::Box) {
        container->SetMeshColliderActive(false);
        Host::BoxCollider& box = Object().AddBehaviour<Host::BoxCollider>();
        _addedBox = TypedHandle(box);
        if (const auto& mesh = container->DynamicMesh()) {
            box.SetCenter(mesh->bounds.center);
            // Extents are half sizes, hence the doubling: 1.5 becomes an edge of 3.
            box.SetSize(mesh->bounds.extents * 2.0f);
        }
    } else if (Host::MeshCollider* collider = container->MeshCollider()) {
        collider->SetConvex(true);
    }
}

// For cells changed outside the damage methods: the next VoxelsCount scans the grid again.
void DestructableVoxels::MarkDirty() {
    voxelsCount = -1;
    IntegrityChanged.Raise(*this);
}

void DestructableVoxels::Recover() { StartRoutine(RecoverAsync()); }

Host::Routine DestructableVoxels::RecoverAsync() {
    if (_isCollapsed && makePhysicalOnCollapse) {
        // Only what the collapse added goes: a designer's own body stays.
        if (Host::Rigidbody* body = _addedBody.Get()) {
            // A kinematic body is not driven by forces, so the object holds still should the
            // removal not be immediate.
            body->SetKinematic(true);
            GetScene().Destroy(*body);
        }
        _addedBody = {};
        if (destructionCollider == DestructionColliderType::Box) {
            if (Host::BoxCollider* box = _addedBox.Get()) GetScene().Destroy(*box);
            _addedBox = {};
            if (VoxelsContainer* container = Container()) container->SetMeshColliderActive(true);
        }
    }
    // The object still counts as collapsed during the reload, so a hit in that time cannot trigger
    // a second collapse.
    if (VoxelsContainer* container = Container()) co_await container->Reload();
    _isCollapsed = false;
    ++_tally.recovers;
    // The reload changed the cells, so the cached count no longer holds.
    voxelsCount = -1;
    IntegrityChanged.Raise(*this);
}

void DestructableVoxelsRoot::Start() {
    if (!_isInitialized) StartRoutine(WaitForClusters());
}

const std::vector<Host::ComponentHandle<DestructableVoxels>>& DestructableVoxelsRoot::Clusters() {
    // The search runs once, on first use; clusters added later are not included. Handles are kept
    // so that a destroyed cluster reads as null.
    if (!_found) {
        _found = true;
        for (DestructableVoxels* cluster : Object().GetBehavioursInChildren<DestructableVoxels>(false))
            destructableVoxels.push_back(TypedHandle(*cluster));
    }
    return destructableVoxels;
}

bool DestructableVoxelsRoot::AllLoaded() {
    for (const auto& handle : Clusters()) {
        const DestructableVoxels* cluster = handle.Get();
        const VoxelsContainer* container = cluster ? cluster->Container() : nullptr;
        // Clusters that are gone or have no container do not hold the root back.
        if (container && !container->IsInitialized()) return false;
    }
    return true;
}

Host::Routine DestructableVoxelsRoot::WaitForClusters() {
    co_await Host::WaitUntil([this] { return AllLoaded(); });
    _isInitialized = true;
}

} // namespace VoxelEngine
