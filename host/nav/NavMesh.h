// A loaded navigation mesh and its queries (Detour underneath).
//
// - SamplePosition: the nearest point on the mesh within maxDistance (3D)
//   of a point, over the areas of a mask. A maxDistance that is infinite
//   (or <= 0) means no limit: the search box widens (5 m, 20 m, 80 m, ...)
//   until it finds the mesh or covers all of it.
// - CalculatePath: corners from start to end. Both ends are first placed on
//   the mesh within kEndSnap; an end off the mesh gives an Invalid path, an
//   unreachable one a Partial path to the nearest reachable point.
// - Obstacles are discs that agents are kept out of (no carving).
//
// Area masks: bit n selects area n (NavAreas.h); areas 0..15 are queryable.
#pragma once

#include "host/math/Math.h"
#include "host/nav/NavAreas.h"
#include "host/nav/NavMeshData.h"
#include "host/nav/NavMeshPath.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace Host {

struct NavObstacleDisc {
    Vector3 position{0.0f};
    float radius = 0.5f;
    bool enabled = true;
};

class NavMesh {
public:
    static constexpr float kUnlimited = std::numeric_limits<float>::infinity();
    static constexpr float kEndSnapHorizontal = 2.0f;
    static constexpr float kEndSnapVertical = 3.0f;
    static constexpr int kMaxPathPolys = 512;

    NavMesh();
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // False with `error` when Detour refuses the data; the mesh is then empty.
    [[nodiscard]] bool Load(const NavMeshData& data, std::string& error);
    bool IsLoaded() const { return _query != nullptr; }
    uint64_t InputHash() const { return _inputHash; }
    // Bounds of the loaded tile (zero when empty).
    Vector3 BoundsMin() const { return _bmin; }
    Vector3 BoundsMax() const { return _bmax; }

    NavMeshHit SamplePosition(const Vector3& point, float maxDistance, int32_t areaMask = kNavAllAreas) const;
    bool CalculatePath(const Vector3& start, const Vector3& end, int32_t areaMask, NavMeshPath& path) const;

    int AddObstacle(const NavObstacleDisc& disc);
    void SetObstacle(int id, const NavObstacleDisc& disc);
    void RemoveObstacle(int id);
    // Moves `point` out of every enabled obstacle disc (widened by `radius`),
    // ignoring the obstacle `ignoreId`.
    Vector3 PushOutOfObstacles(const Vector3& point, float radius, int ignoreId = -1) const;
    int ObstacleCount() const;

    // For agents (same library): Detour objects, valid while loaded.
    dtNavMeshQuery* Query() const { return _query.get(); }
    void MakeFilter(int32_t areaMask, dtQueryFilter& filter) const;

private:
    struct DetourMeshDeleter {
        void operator()(dtNavMesh* mesh) const;
    };
    struct DetourQueryDeleter {
        void operator()(dtNavMeshQuery* query) const;
    };
    bool Nearest(const Vector3& point, const Vector3& halfExtents, int32_t areaMask, NavMeshHit& hit) const;

    std::unique_ptr<dtNavMesh, DetourMeshDeleter> _mesh;
    std::unique_ptr<dtNavMeshQuery, DetourQueryDeleter> _query;
    uint64_t _inputHash = 0;
    Vector3 _bmin{0.0f}, _bmax{0.0f};
    std::vector<NavObstacleDisc> _obstacles;
    std::vector<bool> _obstacleUsed;
};

} // namespace Host
