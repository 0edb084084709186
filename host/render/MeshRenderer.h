// Draws a mesh (or a built-in shape when it has none) with its materials.
// The render stage fills worldBounds and visibility each frame.
#pragma once

#include "host/render/Material.h"
#include "host/render/Mesh.h"
#include "host/render/Primitives.h"
#include "host/render/Visibility.h"

#include <memory>
#include <vector>

namespace Host {

class MeshRenderer {
public:
    // The mesh holder: set a shared mesh, or leave it empty to draw `primitive`.
    std::shared_ptr<Mesh> mesh;
    PrimitiveType primitive = PrimitiveType::None;

    const std::vector<MaterialPtr>& SharedMaterials() const { return _materials; }
    void SetSharedMaterials(std::vector<MaterialPtr> materials) {
        _materials = std::move(materials);
        _ownsFirst = false;
    }
    MaterialPtr SharedMaterial() const { return _materials.empty() ? nullptr : _materials.front(); }
    void SetSharedMaterial(MaterialPtr material) {
        if (_materials.empty()) _materials.push_back(std::move(material));
        else _materials.front() = std::move(material);
        _ownsFirst = false;
    }
    // This renderer's own copy of the first material, made on first call;
    // edits to it change nothing else.
    MaterialPtr GetMaterial() {
        if (!_ownsFirst) {
            auto copy = std::make_shared<Material>(SharedMaterial() ? *SharedMaterial() : Material("Default"));
            SetSharedMaterial(copy);
            _ownsFirst = true;
        }
        return _materials.front();
    }

    // The mesh drawn this frame: the own mesh, else the primitive's, else null.
    std::shared_ptr<const Mesh> DrawnMesh() const {
        if (mesh && !mesh->indices.empty()) return mesh;
        return primitive == PrimitiveType::None ? nullptr : Primitives::Get(primitive);
    }

    bool enabled = true;
    bool castShadows = true;
    bool outline = false; // highlight drawn around the object
    Color outlineColor{1.0f, 0.85f, 0.1f, 1.0f};
    Bounds worldBounds;   // set by the render stage
    Visibility visibility;

private:
    std::vector<MaterialPtr> _materials;
    bool _ownsFirst = false;
};

} // namespace Host
