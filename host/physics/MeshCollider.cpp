/*
 * Holds a baked mesh and, when it was baked here, the source triangles; changes of mesh end in
 * SetMesh, which swaps it and refreshes the shape.
 */
#include "host/physics/MeshCollider.h"

namespace Host {

void MeshCollider::SetConvex(bool convex) {
    if (_convex == convex) return;
    _convex = convex;
    // Without source data only the flag changes, and the next SetSharedMesh bakes with it.
    if (!_sourceVertices.empty()) SetMesh(CollisionMesh::Bake(_sourceVertices, _sourceIndices, _convex));
}

void MeshCollider::SetMesh(std::shared_ptr<const CollisionMesh> mesh) {
    _mesh = std::move(mesh);
    if (_mesh) _convex = _mesh->IsConvex();
    ShapeChanged();
}

void MeshCollider::SetSharedMesh(const Mesh* mesh) {
    if (!mesh) {
        _sourceVertices.clear();
        _sourceIndices.clear();
        SetMesh(nullptr);
        return;
    }
    _sourceVertices = mesh->vertices;
    _sourceIndices = mesh->indices;
    SetMesh(CollisionMesh::Bake(*mesh, _convex));
}

} // namespace Host
