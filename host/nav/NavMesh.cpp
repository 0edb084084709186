/*
 * Turns a baked Detour tile into a mesh that can be queried, and keeps a list of obstacle discs
 * beside it. Load checks the bytes, builds mesh and query, and stores the pair once both work;
 * SamplePosition and CalculatePath report a miss while there is no query. Discs do not cut the
 * mesh or affect paths; they act through PushOutOfObstacles, and Load leaves them alone. Path
 * searches write to the query's node pool, so one NavMesh must not run them on two threads at
 * once, const or not.
 */
#include "host/nav/NavMesh.h"

#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <cmath>
#include <cstring>

namespace Host {

// Detour creates these objects with its own allocator, so they must go back through its free
// functions and not through delete.
void NavMesh::DetourMeshDeleter::operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }
void NavMesh::DetourQueryDeleter::operator()(dtNavMeshQuery* query) const { dtFreeNavMeshQuery(query); }

NavMesh::NavMesh() = default;
NavMesh::~NavMesh() = default;

namespace {

// Rounds up to a multiple of 4, as Detour pads each tile section: 5 becomes 8, 8 stays 8. It takes
// 64 bits so that count times size can't overflow before the rounding.
int Align4(int64_t size) { return static_cast<int>((size + 3) & ~int64_t(3)); }

// Detour trusts its tile data; a damaged file must be refused before it
// reads past the buffer or follows a bad index.
bool ValidTile(const std::vector<unsigned char>& tile, std::string& error) {
    if (tile.size() < sizeof(dtMeshHeader)) {
        error = "navigation tile too short";
        return false;
    }
    dtMeshHeader header;
    // Copied out because the byte buffer promises no alignment for the struct; polygons and
    // details below are read the same way.
    std::memcpy(&header, tile.data(), sizeof(header));
    if (header.magic != DT_NAVMESH_MAGIC || header.version != DT_NAVMESH_VERSION) {
        error = "navigation tile of another format";
        return false;
    }
    const int counts[] = {header.vertCount,       header.polyCount,      header.maxLinkCount, header.detailMeshCount,
                          header.detailVertCount, header.detailTriCount, header.bvNodeCount,  header.offMeshConCount};
    // The cap also keeps each section size within the int that Align4 returns: 2^24 polygons of 32
    // bytes are 2^29 bytes.
    for (int count : counts)
        if (count < 0 || count > (1 << 24)) {
            error = "navigation tile counts out of range";
            return false;
        }
    // Sum of the sections in Detour's order: header, vertices, polygons, links, detail meshes,
    // detail vertices, detail triangles (4 bytes each), bounding volume nodes, off-mesh
    // connections. The tile must match exactly; the offsets and reads below rely on it.
    const int64_t expected =
        int64_t(Align4(sizeof(dtMeshHeader))) + Align4(int64_t(sizeof(float)) * 3 * header.vertCount) +
        Align4(int64_t(sizeof(dtPoly)) * header.polyCount) + Align4(int64_t(sizeof(dtLink)) * header.maxLinkCount) +
        Align4(int64_t(sizeof(dtPolyDetail)) * header.detailMeshCount) +
        Align4(int64_t(sizeof(float)) * 3 * header.detailVertCount) + Align4(int64_t(4) * header.detailTriCount) +
        Align4(int64_t(sizeof(dtBVNode)) * header.bvNodeCount) +
        Align4(int64_t(sizeof(dtOffMeshConnection)) * header.offMeshConCount);
    if (expected != static_cast<int64_t>(tile.size())) {
        error = "navigation tile size does not match its header";
        return false;
    }
    // The loop below reads detail i for polygon i, so there must be one for each.
    if (header.offMeshConCount != 0 || header.detailMeshCount != header.polyCount) {
        error = "navigation tile layout not ours";
        return false;
    }
    // Offsets of the polygon and detail mesh sections. They skip the same padded sections as the
    // sum above and must change along with it.
    const size_t polysAt = static_cast<size_t>(Align4(sizeof(dtMeshHeader))) +
                           static_cast<size_t>(Align4(int64_t(sizeof(float)) * 3 * header.vertCount));
    const size_t detailAt = polysAt + static_cast<size_t>(Align4(int64_t(sizeof(dtPoly)) * header.polyCount) +
                                                          Align4(int64_t(sizeof(dtLink)) * header.maxLinkCount));
    for (int i = 0; i < header.polyCount; ++i) {
        dtPoly poly;
        std::memcpy(&poly, tile.data() + polysAt + sizeof(dtPoly) * static_cast<size_t>(i), sizeof(poly));
        if (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON) {
            error = "navigation polygon malformed";
            return false;
        }
        for (int v = 0; v < poly.vertCount; ++v) {
            // Vertex indices count from 0, so one equal to vertCount is already out of range.
            if (poly.verts[v] >= header.vertCount) {
                error = "navigation polygon names a missing vertex";
                return false;
            }
            const unsigned short neighbour = poly.neis[v];
            // Neighbours count from 1, with 0 for an edge without one. In a tile of 10 polygons,
            // 10 names the last polygon and 11 is refused. Values with DT_EXT_LINK mark a tile
            // border and are no polygon index.
            if (neighbour != 0 && !(neighbour & DT_EXT_LINK) && neighbour > header.polyCount) {
                error = "navigation polygon names a missing neighbour";
                return false;
            }
        }
        dtPolyDetail detail;
        std::memcpy(&detail, tile.data() + detailAt + sizeof(dtPolyDetail) * static_cast<size_t>(i), sizeof(detail));
        // Added in 64 bits, as a base close to the 32-bit limit would otherwise wrap around and
        // pass.
        if (int64_t(detail.vertBase) + detail.vertCount > header.detailVertCount ||
            int64_t(detail.triBase) + detail.triCount > header.detailTriCount) {
            error = "navigation detail mesh out of range";
            return false;
        }
    }
    return true;
}

} // namespace

// The query goes before the mesh because it holds a plain pointer to it. The old mesh is dropped
// before the new data is looked at, so a failed load leaves nothing loaded.
bool NavMesh::Load(const NavMeshData& data, std::string& error) {
    _query.reset();
    _mesh.reset();
    if (data.Empty()) {
        error = "empty navigation mesh";
        return false;
    }
    if (!ValidTile(data.tile, error)) return false;
    // Detour keeps (and with DT_TILE_FREE_DATA frees) its own copy.
    auto* bytes = static_cast<unsigned char*>(dtAlloc(static_cast<int>(data.tile.size()), DT_ALLOC_PERM));
    if (!bytes) {
        error = "out of memory";
        return false;
    }
    std::memcpy(bytes, data.tile.data(), data.tile.size());
    std::unique_ptr<dtNavMesh, DetourMeshDeleter> mesh(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(bytes, static_cast<int>(data.tile.size()), DT_TILE_FREE_DATA))) {
        if (!mesh || !mesh->getTileAt(0, 0, 0)) dtFree(bytes);
        error = "navigation mesh data rejected (damaged or from another version)";
        return false;
    }
    // Declared after the mesh, so on an early return the query is destroyed first.
    std::unique_ptr<dtNavMeshQuery, DetourQueryDeleter> query(dtAllocNavMeshQuery());
    // 2048 is the limit on search nodes. A path search that runs out of them ends at the best
    // polygon found so far and counts as partial.
    if (!query || dtStatusFailed(query->init(mesh.get(), 2048))) {
        error = "cannot make a navigation query";
        return false;
    }
    // The cast picks Detour's public const getTile; the non-const overload is private. The tile's
    // bounds later limit the widening search in SamplePosition.
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(mesh.get())->getTile(0);
    if (tile && tile->header) {
        _bmin = Vector3(tile->header->bmin[0], tile->header->bmin[1], tile->header->bmin[2]);
        _bmax = Vector3(tile->header->bmax[0], tile->header->bmax[1], tile->header->bmax[2]);
    }
    _mesh = std::move(mesh);
    _query = std::move(query);
    _inputHash = data.inputHash;
    return true;
}

void NavMesh::MakeFilter(int32_t areaMask, dtQueryFilter& filter) const {
    // Polygon flags in Detour are 16 bits wide, so the mask's upper half is cut off: kNavAllAreas
    // (-1) becomes 0xffff, and 8 keeps just roads. A polygon passes when it shares a bit with the
    // mask.
    filter.setIncludeFlags(static_cast<unsigned short>(static_cast<uint32_t>(areaMask) & 0xffffu));
    filter.setExcludeFlags(0);
}

// Callers must have checked _query. `hit` is written on success only. The search covers a box of
// half sizes around the point, while hit.distance is the straight distance.
bool NavMesh::Nearest(const Vector3& point, const Vector3& halfExtents, int32_t areaMask, NavMeshHit& hit) const {
    dtQueryFilter filter;
    MakeFilter(areaMask, filter);
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(_query->findNearestPoly(&point.x, &halfExtents.x, &filter, &ref, nearest)) || ref == 0)
        return false;
    hit.hit = true;
    hit.position = Vector3(nearest[0], nearest[1], nearest[2]);
    hit.distance = Distance(point, hit.position);
    unsigned char area = 0;
    if (dtStatusSucceed(_mesh->getPolyArea(ref, &area))) hit.area = area;
    return true;
}

// On a miss the result carries the point itself, or zero if it wasn't finite, and an infinite
// distance.
NavMeshHit NavMesh::SamplePosition(const Vector3& point, float maxDistance, int32_t areaMask) const {
    NavMeshHit miss;
    const bool finite = std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
    miss.position = finite ? point : Vector3(0.0f);
    miss.distance = std::numeric_limits<float>::infinity();
    if (!_query || !finite || std::isnan(maxDistance)) return miss;

    NavMeshHit hit;
    if (std::isfinite(maxDistance) && maxDistance > 0.0f) {
        // The box reaches further than the radius at its corners: for maxDistance 1 a corner is
        // about 1.73 away. The distance test cuts the box down to a sphere.
        if (!Nearest(point, Vector3(maxDistance), areaMask, hit) || hit.distance > maxDistance) return miss;
        return hit;
    }
    // No limit: widen until found or the box holds the whole mesh.
    const Vector3 far = glm::max(glm::abs(_bmax - point), glm::abs(point - _bmin));
    // Half size of a box around the point that holds the whole mesh, plus 1 m. For a point at x =
    // -100 and a mesh from 0 to 50, x needs 150, so cover is at least 151. If 151 it is, the
    // search tries 5, 20, 80 and then 151, and the last try ends the loop.
    const float cover = std::max(far.x, std::max(far.y, far.z)) + 1.0f;
    for (float extent = 5.0f;; extent *= 4.0f) {
        const float e = std::min(extent, cover);
        if (Nearest(point, Vector3(e), areaMask, hit)) return hit;
        if (e >= cover) return miss;
    }
}

// Snaps both ends to the mesh, finds the chain of polygons between them and pulls it tight into
// corners. Corners are cleared first, so a failed call leaves none behind.
bool NavMesh::CalculatePath(const Vector3& start, const Vector3& end, int32_t areaMask, NavMeshPath& path) const {
    path.ClearCorners();
    if (!_query) return false;
    dtQueryFilter filter;
    MakeFilter(areaMask, filter);
    const float extents[3] = {kEndSnapHorizontal, kEndSnapVertical, kEndSnapHorizontal};
    dtPolyRef startRef = 0, endRef = 0;
    float startPos[3], endPos[3];
    if (dtStatusFailed(_query->findNearestPoly(&start.x, extents, &filter, &startRef, startPos)) || !startRef)
        return false;
    if (dtStatusFailed(_query->findNearestPoly(&end.x, extents, &filter, &endRef, endPos)) || !endRef) return false;

    dtPolyRef polys[kMaxPathPolys];
    int polyCount = 0;
    const dtStatus status =
        _query->findPath(startRef, endRef, startPos, endPos, &filter, polys, &polyCount, kMaxPathPolys);
    if (dtStatusFailed(status) || polyCount == 0) return false;
    bool partial = dtStatusDetail(status, DT_PARTIAL_RESULT) || polys[polyCount - 1] != endRef;
    // The end of the straight path must lie in the last polygon found, so a path that falls short
    // gets a new end there.
    float target[3] = {endPos[0], endPos[1], endPos[2]};
    if (polys[polyCount - 1] != endRef) {
        // Head for the closest point of the last reachable polygon.
        _query->closestPointOnPoly(polys[polyCount - 1], endPos, target, nullptr);
    }
    // Detour includes both ends among the corners, so an open line from start to target gives two.
    float straight[kMaxPathPolys * 3];
    int straightCount = 0;
    if (dtStatusFailed(_query->findStraightPath(startPos, target, polys, polyCount, straight, nullptr, nullptr,
                                                &straightCount, kMaxPathPolys)) ||
        straightCount == 0)
        return false;
    path.corners.reserve(static_cast<size_t>(straightCount));
    for (int i = 0; i < straightCount; ++i)
        path.corners.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
    path.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return true;
}

// Hands out the first free slot, and the slot number is the id. Ids are reused after
// RemoveObstacle, so an owner must forget its id on removal or it will move someone else's disc.
int NavMesh::AddObstacle(const NavObstacleDisc& disc) {
    for (size_t i = 0; i < _obstacleUsed.size(); ++i)
        if (!_obstacleUsed[i]) {
            _obstacleUsed[i] = true;
            _obstacles[i] = disc;
            return static_cast<int>(i);
        }
    _obstacles.push_back(disc);
    _obstacleUsed.push_back(true);
    return static_cast<int>(_obstacles.size() - 1);
}

// Unknown, negative and removed ids are ignored.
void NavMesh::SetObstacle(int id, const NavObstacleDisc& disc) {
    if (id >= 0 && static_cast<size_t>(id) < _obstacles.size() && _obstacleUsed[static_cast<size_t>(id)])
        _obstacles[static_cast<size_t>(id)] = disc;
}

// The slot is marked free and not erased, which keeps the ids of later obstacles valid.
void NavMesh::RemoveObstacle(int id) {
    if (id >= 0 && static_cast<size_t>(id) < _obstacleUsed.size()) _obstacleUsed[static_cast<size_t>(id)] = false;
}

int NavMesh::ObstacleCount() const {
    int count = 0;
    for (bool used : _obstacleUsed) count += used ? 1 : 0;
    return count;
}

// Works in the ground plane: height is ignored, and result.y stays that of the point. Discs are
// taken in slot order, each starting from where the previous push left the point. Disabled discs
// and the caller's own one (ignoreId) are skipped.
Vector3 NavMesh::PushOutOfObstacles(const Vector3& point, float radius, int ignoreId) const {
    Vector3 result = point;
    for (size_t i = 0; i < _obstacles.size(); ++i) {
        if (!_obstacleUsed[i] || static_cast<int>(i) == ignoreId || !_obstacles[i].enabled) continue;
        const NavObstacleDisc& disc = _obstacles[i];
        Vector3 away = result - disc.position;
        away.y = 0.0f;
        const float reach = disc.radius + radius;
        const float distance = Magnitude(away);
        if (distance >= reach) continue;
        // A disc of radius 0.5 and an agent of 0.3 give a reach of 0.8; a point 0.2 from the
        // centre is moved out along the same direction to 0.8. At the centre there is no direction
        // and the division would fail, so a fixed one is used.
        const Vector3 direction = distance > 1e-4f ? away / distance : VectorRight();
        result.x = disc.position.x + direction.x * reach;
        result.z = disc.position.z + direction.z * reach;
    }
    return result;
}

} // namespace Host
