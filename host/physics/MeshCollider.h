// A mesh collider: a baked CollisionMesh (CollisionMesh.h). Field "convex".
// Without a mesh it collides with nothing. Simulated bodies need convex
// meshes; triangle meshes suit static and kinematic colliders.
//
// SetSharedMesh bakes on the calling thread; large meshes can be baked with
// CollisionMesh::Bake on a worker and the result handed to SetMesh.
#pragma once

#include "host/physics/Collider.h"

namespace Host {

class MeshCollider : public Collider {
public:
    template <class V>
    void Fields(V& v) {
        Collider::Fields(v);
        v("convex", _convex);
    }

    bool Convex() const { return _convex; }
    // Rebakes the current source data (if any) with the new flag.
    void SetConvex(bool convex);
    // A mesh baked elsewhere; null clears. Its convex flag wins.
    void SetMesh(std::shared_ptr<const CollisionMesh> mesh);
    const std::shared_ptr<const CollisionMesh>& GetMesh() const { return _mesh; }
    // Bakes a copy of the mesh's triangles now; null clears.
    void SetSharedMesh(const Mesh* mesh);

protected:
    ShapeDesc Shape() const override { return ShapeDesc::MeshShape(_mesh); }

private:
    bool _convex = false;
    std::shared_ptr<const CollisionMesh> _mesh;
    std::vector<Vector3> _sourceVertices; // kept to rebake on SetConvex
    std::vector<uint32_t> _sourceIndices;
};

} // namespace Host
