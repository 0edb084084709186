// A building made of clusters: separate destructible objects side by side
// under one building object, with a designer graph of which clusters touch
// and which are fixed. After a hit the hit cluster's links are tested again
// and its integrity checked; when a cluster collapses or loses links, each
// neighbour that can no longer reach a fixed cluster collapses 200 ms later,
// so a cut-off part falls away piece by piece.
//
// The graph is checked when the container starts: every link must be
// symmetric and every cluster listed once; a bad graph is logged and the
// container stays inert.
#pragma once

#include "host/scene/Behaviour.h"
#include "host/tasks/CancellationToken.h"
#include "voxels/destruction/DestructableVoxels.h"
#include "voxels/destruction/VoxelsJobsSchedulers.h"

#include <memory>
#include <string>
#include <vector>

namespace VoxelEngine {

struct ClustersConnectionData {
    Host::ComponentHandle<DestructableVoxels> root;
    bool isFixed = false;
    std::vector<Host::ComponentHandle<DestructableVoxels>> connections;

    template <class V>
    void Fields(V& v) {
        v("root", root);
        v("isFixed", isFixed);
        v("connections", connections);
    }
};

class CheckClustersConnectionJobsScheduler {
public:
    explicit CheckClustersConnectionJobsScheduler(Host::JobSystem& jobs) : _jobs(jobs) {}
    // Whether the two clusters' grids touch, from copies taken now.
    Host::Routine Run(DestructableVoxels& clusterA, DestructableVoxels& clusterB, bool waitPrevious,
                      std::shared_ptr<bool> connected);

private:
    Host::JobSystem& _jobs;
    Host::JobHandle lastJobHandle;
};

class VoxelsClustersDestructionContainer : public Host::Behaviour {
public:
    static constexpr int ClusterDestructionDelayMilliseconds = 200;

    float connectionsUpdateDelay = 0.5f;
    bool updateConnectionsInRuntime = true;
    bool updateIntegrityInRuntime = true;
    std::vector<ClustersConnectionData> connections;

    VoxelsClustersDestructionContainer() = default;
    VoxelsClustersDestructionContainer(const VoxelsClustersDestructionContainer& other);

    template <class V>
    void Fields(V& v) {
        v("connectionsUpdateDelay", connectionsUpdateDelay);
        v("updateConnectionsInRuntime", updateConnectionsInRuntime);
        v("updateIntegrityInRuntime", updateIntegrityInRuntime);
        v("connections", connections);
    }

    void Start() override;
    void OnDestroy() override;

    ClustersConnectionData* GetClusterConnections(const DestructableVoxels* cluster);
    bool ContainsCluster(const DestructableVoxels* cluster) const;
    bool IsNeighbours(const DestructableVoxels* a, const DestructableVoxels* b);
    void BreakFixedConnections();
    // Why the graph is refused, or empty when it is sound.
    std::string ValidateGraph() const;
    bool IsListening() const { return _listening; }

private:
    Host::Routine InitAsync(Host::CancellationToken token);
    void HandleClusterDamage(DestructableVoxels& cluster);
    Host::Routine UpdateIntegrity(Host::ComponentHandle<DestructableVoxels> cluster, Host::CancellationToken token);
    Host::Routine UpdateConnections(Host::ComponentHandle<DestructableVoxels> cluster, Host::CancellationToken token);
    Host::Routine UpdateConnectionsAsync(Host::ComponentHandle<DestructableVoxels> cluster,
                                         Host::CancellationToken token);
    void CheckStructure(const DestructableVoxels* cluster, const Host::CancellationToken& token);
    bool CheckIfClusterConnected(const DestructableVoxels* cluster, std::vector<const DestructableVoxels*>& processed);
    static Host::Routine CollapseWithDelayAsync(Host::ComponentHandle<DestructableVoxels> neighbour,
                                                Host::CancellationToken token);
    static bool InList(const std::vector<Host::ComponentHandle<DestructableVoxels>>& list,
                       const DestructableVoxels* cluster);
    static void RemoveFrom(std::vector<Host::ComponentHandle<DestructableVoxels>>& list,
                           const DestructableVoxels* cluster);

    std::vector<Host::ComponentHandle<DestructableVoxels>> integrityCheckQueue, connectionsCheckQueue;
    std::unique_ptr<CheckClustersConnectionJobsScheduler> neighboursScheduler;
    std::unique_ptr<VoxelsIntegrityJobsScheduler> integrityJobsScheduler;
    std::unique_ptr<Host::CancellationSource> lifetimeCts;
    std::vector<const DestructableVoxels*> processedClusters;
    std::vector<std::pair<Host::ComponentHandle<DestructableVoxels>, VoxelsEvent<DestructableVoxels&>::Token>>
        _subscriptions;
    bool _listening = false;
};

} // namespace VoxelEngine
