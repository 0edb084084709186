// Draws a mesh (or a built-in shape when it has none) with its materials.
// Without a material it draws in `color`. The render stage fills worldBounds
// and visibility each frame, and tells the object's behaviours when it
// becomes visible or invisible.
#pragma once

#include "host/mesh/Mesh.h"
#include "host/render/Material.h"
#include "host/render/Primitives.h"
#include "host/render/Visibility.h"
#include "host/scene/Behaviour.h"
#include "host/scene/Fields.h"

#include <memory>
#include <vector>

namespace Host {

template <>
struct EnumNames<PrimitiveType> {
    static constexpr EnumName<PrimitiveType> Values[] = {
        {PrimitiveType::None, "None"},       {PrimitiveType::Cube, "Cube"},         {PrimitiveType::Sphere, "Sphere"},
        {PrimitiveType::Capsule, "Capsule"}, {PrimitiveType::Cylinder, "Cylinder"}, {PrimitiveType::Plane, "Plane"},
        {PrimitiveType::Quad, "Quad"}};
};

class MeshRenderer : public Behaviour {
public:
    MeshRenderer() = default;
    // A copy shares the mesh and the shared materials; an own material instance is copied.
    MeshRenderer(const MeshRenderer& other);

    // The mesh holder: set a shared mesh, or leave it empty to draw `primitive`.
    std::shared_ptr<Mesh> mesh;
    PrimitiveType primitive = PrimitiveType::None;
    Color color{1.0f};
    bool castShadows = true;
    bool receiveShadows = true;
    bool outline = false; // highlight drawn around the object
    Color outlineColor{1.0f, 0.85f, 0.1f, 1.0f};

    template <class V>
    void Fields(V& v) {
        v("primitive", primitive);
        v("color", color);
        v("castShadows", castShadows);
        v("receiveShadows", receiveShadows);
        v("outline", outline);
        v("outlineColor", outlineColor);
    }

    const std::vector<MaterialPtr>& SharedMaterials() const { return _materials; }
    void SetSharedMaterials(std::vector<MaterialPtr> materials);
    MaterialPtr SharedMaterial() const { return _materials.empty() ? nullptr : _materials.front(); }
    void SetSharedMaterial(MaterialPtr material);
    // This renderer's own copy of the first material, made on first call
    // (from `color` when there is none); edits to it change nothing else.
    MaterialPtr GetMaterial();

    // The mesh drawn this frame: the own mesh, else the primitive's, else null.
    std::shared_ptr<const Mesh> DrawnMesh() const;
    // The same mesh without a share of it, for a look within one call.
    const Mesh* DrawnMeshPointer() const;
    // The colour drawn: the first material's (tint included), else `color`.
    Color DrawnColor() const {
        return _materials.empty() || !_materials.front() ? color : _materials.front()->DrawnColor();
    }

    // Boxes in the mesh's own space known to be fully opaque (a voxel
    // object's solid core): the render stage skips drawing what lies wholly
    // behind them. Only for the own mesh drawn opaque; whoever sets `mesh`
    // keeps them true of that mesh. A copy starts without any.
    std::vector<Bounds> occluderBoxes;

    Bounds worldBounds; // set by the render stage
    Visibility visibility;

private:
    std::vector<MaterialPtr> _materials;
    bool _ownsFirst = false;
};

} // namespace Host
