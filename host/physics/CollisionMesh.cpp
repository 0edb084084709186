/*
 * Turns indexed triangles into either a Bullet triangle mesh with its tree or a set of hull
 * points. Bake walks the indices once, dropping bad triangles and growing the bounds, then builds
 * the form the convex flag selects. A bake that yields no shape still returns an object, not null,
 * and Empty tells it apart by looking at that same form.
 */
#include "host/physics/CollisionMesh.h"

#include "host/log/Log.h"
#include "host/physics/detail/BulletShapes.h"

#include <BulletCollision/CollisionShapes/btShapeHull.h>

namespace Host {

CollisionMesh::CollisionMesh(std::unique_ptr<Impl> impl, bool convex, int triangles, Bounds bounds)
    : _impl(std::move(impl)), _convex(convex), _triangles(triangles), _bounds(bounds) {}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
CollisionMesh::~CollisionMesh() = default;

bool CollisionMesh::Empty() const { return _convex ? _impl->hullPoints.empty() : _impl->bvh == nullptr; }

std::shared_ptr<const CollisionMesh> CollisionMesh::Bake(std::span<const Vector3> vertices,
                                                         std::span<const uint32_t> indices, bool convex) {
    auto impl = std::make_unique<Impl>();
    int triangles = 0;
    bool warned = false;
    Vector3 lo(0.0f), hi(0.0f);
    bool any = false;
    // The first vertex sets both corners, so the bounds do not take in the origin that lo and hi
    // start from.
    auto grow = [&](const Vector3& v) {
        lo = any ? glm::min(lo, v) : v;
        hi = any ? glm::max(hi, v) : v;
        any = true;
    };
    std::vector<btVector3> used;
    impl->triangles = std::make_unique<btTriangleMesh>(true, false);
    // Leftover indices are ignored: with 7 of them t takes 0 and 3, and the seventh is not read.
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) {
            if (!warned) Log::Warning("Collision mesh: skipping triangles with an index out of range");
            warned = true;
            continue;
        }
        grow(vertices[a]);
        grow(vertices[b]);
        grow(vertices[c]);
        if (convex) {
            used.push_back(ToBt(vertices[a]));
            used.push_back(ToBt(vertices[b]));
            used.push_back(ToBt(vertices[c]));
        } else {
            impl->triangles->addTriangle(ToBt(vertices[a]), ToBt(vertices[b]), ToBt(vertices[c]), false);
        }
        ++triangles;
    }
    Bounds bounds;
    if (any) {
        bounds.center = (lo + hi) * 0.5f;
        bounds.extents = (hi - lo) * 0.5f;
    }
    if (convex) {
        impl->triangles.reset();
        // A hull needs volume, so points in an axis-aligned plane give none: a sheet of 2 x 0 x 2
        // has extents.y = 0. The list holds one entry per triangle corner, repeats included, so
        // its size is not a count of distinct vertices.
        bool flat = !any || bounds.extents.x <= 1e-6f || bounds.extents.y <= 1e-6f || bounds.extents.z <= 1e-6f;
        if (!flat && used.size() >= 4) {
            btConvexHullShape raw(&used[0].x(), static_cast<int>(used.size()), sizeof(btVector3));
            raw.setMargin(0.0f); // the hull of the points themselves
            btShapeHull hull(&raw);
            hull.buildHull(0.0f);
            impl->hullPoints.assign(hull.getVertexPointer(), hull.getVertexPointer() + hull.numVertices());
        }
    } else if (triangles > 0) {
        // The shape refers to the triangle data instead of copying it, so impl->triangles must
        // live as long as the tree; Impl holds both.
        impl->bvh = std::make_unique<btBvhTriangleMeshShape>(impl->triangles.get(), true, true);
    }
    return std::make_shared<CollisionMesh>(std::move(impl), convex, triangles, bounds);
}

std::shared_ptr<const CollisionMesh> CollisionMesh::Bake(const Mesh& mesh, bool convex) {
    return Bake(std::span<const Vector3>(mesh.vertices), std::span<const uint32_t>(mesh.indices), convex);
}

} // namespace Host
