/*
 * Keeps a graph of clusters up to date as they take damage and brings down those left without
 * support. Start validates the graph and InitAsync subscribes to each root's IntegrityChanged,
 * which leads to HandleClusterDamage. From there, delayed routines retest links and integrity
 * through the two schedulers, and CheckStructure searches the graph for a path to a fixed cluster.
 * The routines share the connections list and the two check queues, so after each wait they test
 * the cancellation token and fetch clusters again from their handles before touching anything.
 */
#include "voxels/clusters/VoxelsClustersDestructionContainer.h"

#include "host/log/Log.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"
#include "voxels/clusters/CheckClustersConnectionJob.h"
#include "voxels/destruction/TypedHandle.h"
#include "voxels/joints/VoxelsContainerJoint.h"

#include <algorithm>

namespace VoxelEngine {

// Both clusters are read only before the first wait, so neither reference is used once the routine
// has been suspended. The job works on its own copies of the grids, which lets the originals
// change while it runs.
Host::Routine CheckClustersConnectionJobsScheduler::Run(DestructableVoxels& clusterA, DestructableVoxels& clusterB,
                                                        bool waitPrevious, std::shared_ptr<bool> connected) {
    auto job = std::make_shared<CheckClustersConnectionJob>();
    const VoxelsContainer* a = clusterA.Container();
    const VoxelsContainer* b = clusterB.Container();
    if (a && a->Data.IsCreated()) job->ChunkOneData = a->Data.Copy(Allocator::Persistent);
    if (b && b->Data.IsCreated()) job->ChunkTwoData = b->Data.Copy(Allocator::Persistent);
    job->ChunkOnePos = clusterA.GetTransform().LocalPosition();
    job->ChunkTwoPos = clusterB.GetTransform().LocalPosition();
    // Chains behind the previous job only when asked to and when that job is still running;
    // otherwise an empty handle means no dependency.
    const Host::JobHandle after =
        waitPrevious && lastJobHandle.IsValid() && !lastJobHandle.IsCompleted() ? lastJobHandle : Host::JobHandle();
    // The lambda shares ownership of the job, so the job's data outlives this routine if the
    // routine ends first.
    const Host::JobHandle handle = _jobs.Schedule([job] { job->Execute(); }, after);
    lastJobHandle = handle;
    co_await Host::WaitUntil([&] { return handle.IsCompleted(); });
    handle.Complete();
    // An exception thrown inside the job is raised again here, in the awaiting routine, and
    // connected then keeps the value the caller gave it.
    if (auto error = handle.Error()) std::rethrow_exception(error);
    *connected = job->Result;
    job->ChunkOneData.Dispose();
    job->ChunkTwoData.Dispose();
}

// Copies the settings and the graph only. Schedulers, cancellation source, subscriptions and
// queues belong to one running container, so the copy begins without them and gets its own in
// Start.
VoxelsClustersDestructionContainer::VoxelsClustersDestructionContainer(const VoxelsClustersDestructionContainer& other)
    : Behaviour(other), connectionsUpdateDelay(other.connectionsUpdateDelay),
      updateConnectionsInRuntime(other.updateConnectionsInRuntime),
      updateIntegrityInRuntime(other.updateIntegrityInRuntime), connections(other.connections) {}

// Compares the objects behind the handles, so a null cluster matches a handle whose Get gives
// null.
bool VoxelsClustersDestructionContainer::InList(const std::vector<Host::ComponentHandle<DestructableVoxels>>& list,
                                                const DestructableVoxels* cluster) {
    return std::any_of(list.begin(), list.end(), [&](const auto& h) { return h.Get() == cluster; });
}

// Erases the first match only and does nothing if there is none. When the cluster has died, its
// null pointer still matches a dead entry, which lets the queues drop it.
void VoxelsClustersDestructionContainer::RemoveFrom(std::vector<Host::ComponentHandle<DestructableVoxels>>& list,
                                                    const DestructableVoxels* cluster) {
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& h) { return h.Get() == cluster; });
    if (it != list.end()) list.erase(it);
}

// Reports the first problem found. The duplicate scan looks only at later entries, so each pair is
// compared once.
std::string VoxelsClustersDestructionContainer::ValidateGraph() const {
    for (size_t i = 0; i < connections.size(); ++i) {
        const DestructableVoxels* root = connections[i].root.Get();
        if (!root) continue; // logged when subscribing
        for (size_t j = i + 1; j < connections.size(); ++j)
            if (connections[j].root.Get() == root) return "cluster \"" + root->Object().Name() + "\" is listed twice";
        for (const auto& link : connections[i].connections) {
            const DestructableVoxels* neighbour = link.Get();
            if (!neighbour) return "cluster \"" + root->Object().Name() + "\" links to a missing cluster";
            const auto other = std::find_if(connections.begin(), connections.end(),
                                            [&](const ClustersConnectionData& d) { return d.root.Get() == neighbour; });
            // If A lists B, B must have an entry of its own that lists A; a B without an entry is
            // reported as one-way too.
            if (other == connections.end() || !InList(other->connections, root))
                return "the link from \"" + root->Object().Name() + "\" to \"" + neighbour->Object().Name() +
                       "\" is one-way";
        }
    }
    return {};
}

// The token source and schedulers are created before InitAsync subscribes, because the damage
// handlers use them. A refused graph returns before that, so no handler is ever attached and
// IsListening stays false.
void VoxelsClustersDestructionContainer::Start() {
    lifetimeCts = std::make_unique<Host::CancellationSource>();
    neighboursScheduler = std::make_unique<CheckClustersConnectionJobsScheduler>(GetScene().Jobs());
    integrityJobsScheduler = std::make_unique<VoxelsIntegrityJobsScheduler>(GetScene().Jobs());
    if (const std::string why = ValidateGraph(); !why.empty()) {
        Host::Log::Error("Cluster graph of \"" + Object().Name() + "\" refused: " + why +
                         "; the building stands as it is");
        return;
    }
    StartRoutine(InitAsync(lifetimeCts->Token()));
}

// Cancelling comes before the source is released, so waiting routines see it when they resume. A
// null lifetimeCts also makes HandleClusterDamage return at once.
void VoxelsClustersDestructionContainer::OnDestroy() {
    if (lifetimeCts) {
        lifetimeCts->Cancel();
        lifetimeCts.reset();
    }
    for (auto& [cluster, token] : _subscriptions)
        if (DestructableVoxels* live = cluster.Get()) live->IntegrityChanged.Unsubscribe(token);
    _subscriptions.clear();
}

Host::Routine VoxelsClustersDestructionContainer::InitAsync(Host::CancellationToken token) {
    // A joint subscribes first, so its handlers run before this container's.
    if (const auto joint = Object().GetHandle<VoxelsContainerJoint>(); joint.IsAlive()) {
        // The wait also ends when the joint disappears or the container is cancelled, so it cannot
        // hang on a joint that will never be initialized.
        co_await Host::WaitUntil(
            [&] { return !joint.Get() || joint.Get()->IsInitialized() || token.IsCancellationRequested(); });
    }
    if (token.IsCancellationRequested()) co_return;
    for (const ClustersConnectionData& entry : connections) {
        DestructableVoxels* root = entry.root.Get();
        if (!root) {
            Host::Log::Error("Connection root is null: " + Object().Name());
            continue;
        }
        // The subscriber keeps a handle instead of this, so an event arriving after the container
        // is gone finds null and does nothing.
        const auto self = TypedHandle(*this);
        const auto tokenId = root->IntegrityChanged.Subscribe([self](DestructableVoxels& cluster) {
            if (VoxelsClustersDestructionContainer* live = self.Get()) live->HandleClusterDamage(cluster);
        });
        _subscriptions.emplace_back(entry.root, tokenId);
    }
    // Set only after the whole list has been gone through, so a true IsListening means the
    // subscriptions are in place.
    _listening = true;
}

// A null cluster gives null even if some entry's root is dead. The result points into the
// connections vector, so it must not be kept across a wait or a change to that vector's size.
ClustersConnectionData* VoxelsClustersDestructionContainer::GetClusterConnections(const DestructableVoxels* cluster) {
    for (ClustersConnectionData& entry : connections)
        if (entry.root.Get() == cluster && cluster) return &entry;
    return nullptr;
}

bool VoxelsClustersDestructionContainer::ContainsCluster(const DestructableVoxels* cluster) const {
    return cluster && std::any_of(connections.begin(), connections.end(),
                                  [&](const ClustersConnectionData& d) { return d.root.Get() == cluster; });
}

// Reading one side is enough: ValidateGraph demands symmetric links, and UpdateConnectionsAsync
// removes both directions together.
bool VoxelsClustersDestructionContainer::IsNeighbours(const DestructableVoxels* a, const DestructableVoxels* b) {
    const ClustersConnectionData* entry = GetClusterConnections(a);
    return entry && InList(entry->connections, b);
}

void VoxelsClustersDestructionContainer::BreakFixedConnections() {
    for (ClustersConnectionData& entry : connections) {
        if (!entry.isFixed) continue;
        // Cleared before Collapse, so a structure check that follows from the collapse no longer
        // counts this cluster as support.
        entry.isFixed = false;
        if (DestructableVoxels* cluster = entry.root.Get()) cluster->Collapse();
    }
}

// A collapsed cluster needs no retest, so its neighbours are checked at once. Otherwise the queues
// merge bursts of hits: with the default delay of 0.5 s, hits at 0, 0.1 and 0.3 s lead to a single
// check of each kind.
void VoxelsClustersDestructionContainer::HandleClusterDamage(DestructableVoxels& cluster) {
    if (!lifetimeCts) return;
    const Host::CancellationToken token = lifetimeCts->Token();
    if (cluster.IsCollapsed()) {
        CheckStructure(&cluster, token);
        return;
    }
    const auto handle = TypedHandle(cluster);
    if (updateConnectionsInRuntime && !InList(connectionsCheckQueue, &cluster))
        StartRoutine(UpdateConnections(handle, token));
    if (updateIntegrityInRuntime && !InList(integrityCheckQueue, &cluster))
        StartRoutine(UpdateIntegrity(handle, token));
}

// The queue entry is removed after the delay but before the job runs, so a hit during the job can
// request another check.
Host::Routine VoxelsClustersDestructionContainer::UpdateIntegrity(Host::ComponentHandle<DestructableVoxels> cluster,
                                                                  Host::CancellationToken token) {
    integrityCheckQueue.push_back(cluster);
    co_await Host::Seconds{connectionsUpdateDelay};
    if (token.IsCancellationRequested()) co_return;
    RemoveFrom(integrityCheckQueue, cluster.Get());
    DestructableVoxels* live = cluster.Get();
    if (!live || !live->Container()) co_return;
    auto ok = std::make_shared<bool>(true);
    co_await integrityJobsScheduler->Run(live->Container()->Data, live->VoxelsCount(), ok);
    // A result of true leaves the cluster standing; only false goes on to the collapse, and the
    // cluster may have died during the job.
    if (token.IsCancellationRequested() || *ok) co_return;
    if (DestructableVoxels* split = cluster.Get()) split->Collapse();
}

// Unlike UpdateIntegrity, the entry stays queued until all links have been tested, so one cluster
// never has two of these updates at work together.
Host::Routine VoxelsClustersDestructionContainer::UpdateConnections(Host::ComponentHandle<DestructableVoxels> cluster,
                                                                    Host::CancellationToken token) {
    connectionsCheckQueue.push_back(cluster);
    co_await Host::Seconds{connectionsUpdateDelay};
    if (token.IsCancellationRequested()) co_return;
    co_await UpdateConnectionsAsync(cluster, token);
    // After cancellation the queue is left alone, since the container that owns it may be gone.
    if (!token.IsCancellationRequested()) RemoveFrom(connectionsCheckQueue, cluster.Get());
}

Host::Routine
VoxelsClustersDestructionContainer::UpdateConnectionsAsync(Host::ComponentHandle<DestructableVoxels> cluster,
                                                           Host::CancellationToken token) {
    DestructableVoxels* live = cluster.Get();
    if (!live || !GetClusterConnections(live)) co_return;
    // A copy of the links as they are now: another cluster's update may change
    // the list while this one waits, so each link is removed by identity.
    const std::vector<Host::ComponentHandle<DestructableVoxels>> links = GetClusterConnections(live)->connections;
    for (size_t i = links.size(); i-- > 0;) {
        live = cluster.Get();
        if (!live || live->IsCollapsed()) break;
        DestructableVoxels* neighbour = links[i].Get();
        ClustersConnectionData* data = GetClusterConnections(live);
        // Skips links that another cluster's update has already removed while this one was
        // waiting.
        if (!neighbour || neighbour->IsCollapsed() || !data || !InList(data->connections, neighbour)) continue;
        // Starts as true, so a link is cut only when the job has positively answered false.
        auto connected = std::make_shared<bool>(true);
        co_await neighboursScheduler->Run(*live, *neighbour, false, connected);
        if (token.IsCancellationRequested()) co_return;
        live = cluster.Get();
        neighbour = links[i].Get();
        if (!live || !neighbour || *connected) continue;
        // Both directions go together to keep the graph symmetric; the entries are looked up anew
        // because the wait may have outdated earlier pointers.
        if (ClustersConnectionData* other = GetClusterConnections(neighbour)) RemoveFrom(other->connections, live);
        if (ClustersConnectionData* own = GetClusterConnections(live)) RemoveFrom(own->connections, neighbour);
    }
    // Also reached when the loop breaks off; a dead cluster gives null here, and CheckStructure
    // then returns without doing anything.
    CheckStructure(cluster.Get(), token);
}

void VoxelsClustersDestructionContainer::CheckStructure(const DestructableVoxels* cluster,
                                                        const Host::CancellationToken& token) {
    const ClustersConnectionData* entry = GetClusterConnections(cluster);
    if (!entry) return;
    const std::vector<Host::ComponentHandle<DestructableVoxels>> neighbours = entry->connections;
    for (const auto& link : neighbours) {
        const DestructableVoxels* neighbour = link.Get();
        if (!neighbour || neighbour->IsCollapsed()) continue;
        // Each neighbour needs a fresh visited list. If B and C both hang on fixed F, B's search
        // leaves F in the list, and C would then skip F and wrongly count as cut off.
        processedClusters.clear();
        processedClusters.push_back(neighbour);
        if (!CheckIfClusterConnected(neighbour, processedClusters)) StartRoutine(CollapseWithDelayAsync(link, token));
    }
}

// Depth-first search that stops at the first fixed cluster. The caller puts the start cluster into
// processed, and each neighbour is added before the recursion, so loops in the graph end.
// Collapsed clusters carry no support and are not passed through, and a cluster without an entry
// counts as unconnected.
bool VoxelsClustersDestructionContainer::CheckIfClusterConnected(const DestructableVoxels* cluster,
                                                                 std::vector<const DestructableVoxels*>& processed) {
    const ClustersConnectionData* entry = GetClusterConnections(cluster);
    if (!entry) return false;
    if (entry->isFixed) return true;
    for (const auto& link : entry->connections) {
        const DestructableVoxels* neighbour = link.Get();
        if (!neighbour || neighbour->IsCollapsed()) continue;
        if (std::find(processed.begin(), processed.end(), neighbour) != processed.end()) continue;
        processed.push_back(neighbour);
        if (CheckIfClusterConnected(neighbour, processed)) return true;
    }
    return false;
}

// Static, so nothing of the container is read after the wait; the token and the handle decide
// whether the collapse still happens.
Host::Routine
VoxelsClustersDestructionContainer::CollapseWithDelayAsync(Host::ComponentHandle<DestructableVoxels> neighbour,
                                                           Host::CancellationToken token) {
    // Dividing by 1000.0 keeps the fraction: 200 gives 0.2 s, where integer division would give 0.
    co_await Host::Seconds{ClusterDestructionDelayMilliseconds / 1000.0};
    if (token.IsCancellationRequested()) co_return;
    if (DestructableVoxels* live = neighbour.Get()) live->Collapse();
}

} // namespace VoxelEngine
