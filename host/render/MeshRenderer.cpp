/*
 * Picks the mesh a renderer draws and tracks whether its first material is shared or its own. The
 * setters mark that material as shared, and GetMaterial swaps in a private copy the first time it
 * is asked after that.
 */
#include "host/render/MeshRenderer.h"

namespace Host {

MeshRenderer::MeshRenderer(const MeshRenderer& other)
    : Behaviour(other), mesh(other.mesh), primitive(other.primitive), color(other.color),
      castShadows(other.castShadows), receiveShadows(other.receiveShadows), outline(other.outline),
      outlineColor(other.outlineColor), _materials(other._materials) {
    // The copied list still points at the other renderer's own instance, so it is cloned here;
    // otherwise edits through one would show on both.
    if (other._ownsFirst && !_materials.empty() && _materials.front()) {
        _materials.front() = std::make_shared<Material>(*_materials.front());
        _ownsFirst = true;
    }
}

void MeshRenderer::SetSharedMaterials(std::vector<MaterialPtr> materials) {
    _materials = std::move(materials);
    _ownsFirst = false;
}

void MeshRenderer::SetSharedMaterial(MaterialPtr material) {
    if (_materials.empty())
        _materials.push_back(std::move(material));
    else
        _materials.front() = std::move(material);
    _ownsFirst = false;
}

MaterialPtr MeshRenderer::GetMaterial() {
    if (!_ownsFirst) {
        const MaterialPtr shared = SharedMaterial();
        auto copy = shared ? std::make_shared<Material>(*shared) : std::make_shared<Material>("Default", color);
        SetSharedMaterial(copy);
        // Must follow SetSharedMaterial, which clears the flag; otherwise each call would copy
        // again and orphan earlier edits.
        _ownsFirst = true;
    }
    return _materials.front();
}

std::shared_ptr<const Mesh> MeshRenderer::DrawnMesh() const {
    // A mesh without indices counts as no mesh, so the primitive is drawn instead.
    if (mesh && !mesh->indices.empty()) return mesh;
    return primitive == PrimitiveType::None ? nullptr : Primitives::Get(primitive);
}

const Mesh* MeshRenderer::DrawnMeshPointer() const {
    if (mesh && !mesh->indices.empty()) return mesh.get();
    return primitive == PrimitiveType::None ? nullptr : Primitives::Get(primitive).get();
}

} // namespace Host
