/*
 * Turns walkable triangles into the bytes of one Detour tile. The triangles are rasterised into a
 * height field, filtered, eroded and split into regions, whose contours become polygons with a
 * detail mesh. Each stage reads the result of the one before, so their order is fixed. A failing
 * stage sets the error and returns at once, and the output is written only after Detour has
 * accepted the tile.
 */
#include "host/nav/NavMeshBuilder.h"

#include "host/nav/NavAreas.h"

#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace Host {

namespace {

// Pairs a Recast object with its own release function, so that each early return in Bake frees
// what was built so far. A failed allocation leaves p null and nothing is freed.
template <class T, void (*Free)(T*)>
struct RecastPtr {
    T* p = nullptr;
    ~RecastPtr() {
        if (p) Free(p);
    }
};

} // namespace

// FNV-1a over the raw bytes of the floats. Adding, removing or reordering a value changes the
// hash, and NavMeshSurface::Load then treats files baked earlier as outdated.
uint64_t NavBuildSettings::Hash() const {
    uint64_t hash = 14695981039346656037ull;
    const float values[] = {cellSize,      cellHeight,    agentHeight,          agentRadius,
                            agentMaxClimb, agentMaxSlope, regionMinSize,        regionMergeSize,
                            edgeMaxLength, edgeMaxError,  detailSampleDistance, detailSampleMaxError};
    const auto* bytes = reinterpret_cast<const unsigned char*>(values);
    for (size_t i = 0; i < sizeof(values); ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

uint64_t NavMeshBuilder::InputHash(const NavGeometry& geometry, const NavBuildSettings& settings) {
    // Without the factor, two equal hashes would cancel to zero.
    return geometry.Hash() ^ (settings.Hash() * 31ull);
}

bool NavMeshBuilder::Bake(const NavGeometry& geometry, const NavBuildSettings& s, NavMeshData& out,
                          std::string& error) {
    if (geometry.TriangleCount() == 0) {
        error = "no walkable geometry";
        return false;
    }
    // Recast does not check indices against the vertex count. An index that passes also proves
    // that there is a first vertex to point at below.
    for (int32_t index : geometry.indices) {
        if (index < 0 || static_cast<size_t>(index) >= geometry.vertices.size()) {
            error = "a triangle names a vertex that does not exist";
            return false;
        }
    }
    rcContext context(false);
    const int vertexCount = static_cast<int>(geometry.vertices.size());
    const int triangleCount = geometry.TriangleCount();
    // Recast reads the vertices as a flat float array, so Vector3 has to stay three packed floats.
    const float* verts = &geometry.vertices[0].x;

    rcConfig config{};
    config.cs = s.cellSize;
    config.ch = s.cellHeight;
    config.walkableSlopeAngle = s.agentMaxSlope;
    // Height and radius round up and climb rounds down, so rounding never lets an agent through
    // where it does not fit. With the defaults, a radius of 0.3 over cells of 0.2 is 1.5, which
    // becomes 2 cells or 0.4 m.
    config.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    config.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
    config.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    config.maxEdgeLen = static_cast<int>(s.edgeMaxLength / s.cellSize);
    config.maxSimplificationError = s.edgeMaxError;
    // The settings give the side of a square and Recast wants its area in cells: 2 becomes 4, and
    // 20 becomes 400.
    config.minRegionArea = static_cast<int>(s.regionMinSize * s.regionMinSize);
    config.mergeRegionArea = static_cast<int>(s.regionMergeSize * s.regionMergeSize);
    config.maxVertsPerPoly = 6;
    // A distance below 0.9 cells turns detail sampling off. The default of 6 cells gives 1.2 m.
    config.detailSampleDist = s.detailSampleDistance < 0.9f ? 0.0f : s.cellSize * s.detailSampleDistance;
    config.detailSampleMaxError = s.cellHeight * s.detailSampleMaxError;
    rcCalcBounds(verts, vertexCount, config.bmin, config.bmax);
    // Room above the highest surface for the agent's height.
    config.bmax[1] += s.agentHeight;
    rcCalcGridSize(config.bmin, config.bmax, config.cs, &config.width, &config.height);
    // The product is taken in 64 bits so that it cannot overflow int. The limit equals 8192 by
    // 8192 cells, about 1638 m square at the default cell size.
    if (config.width <= 0 || config.height <= 0 ||
        static_cast<int64_t>(config.width) * config.height > 64ll * 1024 * 1024) {
        error = "walkable geometry too large for one tile at this cell size";
        return false;
    }

    RecastPtr<rcHeightfield, rcFreeHeightField> solid{rcAllocHeightfield()};
    if (!solid.p || !rcCreateHeightfield(&context, *solid.p, config.width, config.height, config.bmin, config.bmax,
                                         config.cs, config.ch)) {
        error = "cannot allocate the height field";
        return false;
    }
    // Areas from the content; steep faces become unwalkable.
    std::vector<unsigned char> triAreas(geometry.areas.begin(), geometry.areas.end());
    // Recast reserves area 0 for unwalkable, while our area 0 can be queried, so walkable areas
    // move up by one here and back down after the polygons are built. There must be one area per
    // triangle.
    for (auto& area : triAreas)
        area = area == NavArea::NotWalkable ? RC_NULL_AREA : static_cast<unsigned char>(area + 1);
    // The slope test marks passing triangles with Recast's own walkable id. A separate mask keeps
    // that from overwriting the areas of the content.
    std::vector<unsigned char> slopeMask(static_cast<size_t>(triangleCount), 0);
    rcMarkWalkableTriangles(&context, config.walkableSlopeAngle, verts, vertexCount, geometry.indices.data(),
                            triangleCount, slopeMask.data());
    for (int i = 0; i < triangleCount; ++i)
        if (slopeMask[static_cast<size_t>(i)] == RC_NULL_AREA) triAreas[static_cast<size_t>(i)] = RC_NULL_AREA;
    if (!rcRasterizeTriangles(&context, verts, vertexCount, geometry.indices.data(), triAreas.data(), triangleCount,
                              *solid.p, config.walkableClimb)) {
        error = "rasterising the walkable geometry failed";
        return false;
    }
    // This filter comes first because it makes unwalkable spans walkable again when they are
    // within climb height of a walkable one below. The next two can then still remove them for a
    // ledge or too little headroom.
    rcFilterLowHangingWalkableObstacles(&context, config.walkableClimb, *solid.p);
    rcFilterLedgeSpans(&context, config.walkableHeight, config.walkableClimb, *solid.p);
    rcFilterWalkableLowHeightSpans(&context, config.walkableHeight, *solid.p);

    RecastPtr<rcCompactHeightfield, rcFreeCompactHeightfield> chf{rcAllocCompactHeightfield()};
    // Erosion comes before the regions, so that they cover only where the agent's centre may be.
    // The border size is 0 as there are no neighbouring tiles.
    if (!chf.p || !rcBuildCompactHeightfield(&context, config.walkableHeight, config.walkableClimb, *solid.p, *chf.p) ||
        !rcErodeWalkableArea(&context, config.walkableRadius, *chf.p) || !rcBuildDistanceField(&context, *chf.p) ||
        !rcBuildRegions(&context, *chf.p, 0, config.minRegionArea, config.mergeRegionArea)) {
        error = "building regions failed";
        return false;
    }
    RecastPtr<rcContourSet, rcFreeContourSet> contours{rcAllocContourSet()};
    if (!contours.p ||
        !rcBuildContours(&context, *chf.p, config.maxSimplificationError, config.maxEdgeLen, *contours.p)) {
        error = "building contours failed";
        return false;
    }
    RecastPtr<rcPolyMesh, rcFreePolyMesh> mesh{rcAllocPolyMesh()};
    if (!mesh.p || !rcBuildPolyMesh(&context, *contours.p, config.maxVertsPerPoly, *mesh.p)) {
        error = "building polygons failed";
        return false;
    }
    RecastPtr<rcPolyMeshDetail, rcFreePolyMeshDetail> detail{rcAllocPolyMeshDetail()};
    if (!detail.p || !rcBuildPolyMeshDetail(&context, *mesh.p, *chf.p, config.detailSampleDist,
                                            config.detailSampleMaxError, *detail.p)) {
        error = "building the detail mesh failed";
        return false;
    }
    // Recast can succeed with an empty mesh, so this case needs its own check.
    if (mesh.p->npolys == 0) {
        error = "nothing walkable after erosion by the agent radius";
        return false;
    }
    // Back from Recast's area ids (area + 1) to ours; flags select by bit.
    for (int i = 0; i < mesh.p->npolys; ++i) {
        // Area 3 was rasterised as 4, becomes 3 again and gets flag 8, which is bit 3 of an area
        // mask. Areas from 16 up do not fit the 16 flag bits and get no flag, so no mask selects
        // them.
        const int area = mesh.p->areas[i] == RC_NULL_AREA ? NavArea::NotWalkable : mesh.p->areas[i] - 1;
        mesh.p->areas[i] = static_cast<unsigned char>(area);
        mesh.p->flags[i] = static_cast<unsigned short>(area < 16 ? (1u << area) : 0u);
    }

    dtNavMeshCreateParams params{};
    params.verts = mesh.p->verts;
    params.vertCount = mesh.p->nverts;
    params.polys = mesh.p->polys;
    params.polyAreas = mesh.p->areas;
    params.polyFlags = mesh.p->flags;
    params.polyCount = mesh.p->npolys;
    params.nvp = mesh.p->nvp;
    params.detailMeshes = detail.p->meshes;
    params.detailVerts = detail.p->verts;
    params.detailVertsCount = detail.p->nverts;
    params.detailTris = detail.p->tris;
    params.detailTriCount = detail.p->ntris;
    // Detour wants these in metres, not as the cell counts in config. The vertices stay in cells
    // and are scaled by cs and ch.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    rcVcopy(params.bmin, mesh.p->bmin);
    rcVcopy(params.bmax, mesh.p->bmax);
    params.cs = config.cs;
    params.ch = config.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
        error = "Detour refused the polygon mesh";
        return false;
    }
    // The bytes are copied because Detour allocated the buffer and dtFree has to release it.
    out.tile.assign(data, data + dataSize);
    dtFree(data);
    out.inputHash = InputHash(geometry, s);
    return true;
}

} // namespace Host
