// Triangle data baked into a collision shape: a triangle mesh with its
// bounding-volume tree (static and kinematic colliders) or, when convex, the
// hull of the vertices (any body). The bake copies the data, so the source
// mesh may be cleared and refilled afterwards.
//
// Baking touches no shared state, so it may run on a worker thread; the
// result is handed to a mesh collider on the main thread.
#pragma once

#include "host/math/Math.h"
#include "host/mesh/Mesh.h"

#include <memory>
#include <span>
#include <vector>

namespace Host {

class CollisionMesh {
public:
    struct Impl;

    // Triangles with an index out of range are skipped (with one warning);
    // data without a whole triangle (or, for convex, without 4 vertices that
    // span a volume) gives an empty mesh, which collides with nothing.
    static std::shared_ptr<const CollisionMesh> Bake(std::span<const Vector3> vertices,
                                                     std::span<const uint32_t> indices, bool convex);
    static std::shared_ptr<const CollisionMesh> Bake(const Mesh& mesh, bool convex);

    ~CollisionMesh();
    bool IsConvex() const { return _convex; }
    bool Empty() const;
    int TriangleCount() const { return _triangles; }
    Bounds LocalBounds() const { return _bounds; }
    const Impl& GetImpl() const { return *_impl; }

    explicit CollisionMesh(std::unique_ptr<Impl> impl, bool convex, int triangles, Bounds bounds);

private:
    std::unique_ptr<Impl> _impl;
    bool _convex = false;
    int _triangles = 0;
    Bounds _bounds;
};

} // namespace Host
