/*
 * Builds a sprite's mesh and colour from its material. DrawnMesh reads the arc from the material
 * GetMaterial makes, picks quad or ring, and caches the result in _mesh with _meshArc as its key.
 */
#include "host/render/SpriteRenderer.h"

#include <algorithm>
#include <cmath>

namespace Host {

namespace {

// Outside the clamped range of 0 to 360, so no real arc equals it, and far enough from 360 that a
// change between quad and full ring forces a rebuild.
constexpr float kQuad = 361.0f;

void AddQuad(Mesh& mesh, Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
    const auto base = static_cast<uint32_t>(mesh.vertices.size());
    for (const Vector3& v : {a, b, c, d}) {
        mesh.vertices.push_back(v);
        mesh.normals.emplace_back(0.0f, 0.0f, -1.0f);
    }
    // Both windings: the sprite is seen from either side.
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u, 0u, 2u, 1u, 0u, 3u, 2u}) mesh.indices.push_back(base + i);
}

void BuildArc(Mesh& mesh, float degrees) {
    // At most 6 degrees per segment: 90 gives 15 segments, 100 gives 17 of about 5.9 degrees.
    const int segments = std::max(1, static_cast<int>(std::ceil(degrees / 6.0f)));
    const float step = glm::radians(degrees) / static_cast<float>(segments);
    // Sine on x and cosine on y start the angle at +y and turn it towards +x.
    auto at = [](float angle, float r) { return Vector3(std::sin(angle) * r, std::cos(angle) * r, 0.0f); };
    for (int i = 0; i < segments; ++i) {
        const float a0 = step * static_cast<float>(i), a1 = step * static_cast<float>(i + 1);
        AddQuad(mesh, at(a0, SpriteRenderer::kRingInner), at(a0, SpriteRenderer::kRingOuter),
                at(a1, SpriteRenderer::kRingOuter), at(a1, SpriteRenderer::kRingInner));
    }
}

} // namespace

int SpriteRenderer::Arc2Id() {
    static const int id = Material::PropertyToID("_Arc2");
    return id;
}

MaterialPtr SpriteRenderer::GetMaterial() {
    // Made once; this method does not pick up later edits to `material`.
    if (!_material) _material = material.Make();
    return _material;
}

std::shared_ptr<const Mesh> SpriteRenderer::DrawnMesh() {
    const MaterialPtr own = GetMaterial();
    float arc = kQuad;
    if (own->PropertyType(Arc2Id()) == MaterialPropertyType::Float)
        arc = std::clamp(own->GetFloat(Arc2Id()), 0.0f, 360.0f);
    if (arc <= 0.0f) return nullptr;
    // Rebuilt only when the arc moves by a visible amount.
    if (!_mesh || std::abs(arc - _meshArc) >= 0.5f) {
        if (!_mesh) _mesh = std::make_shared<Mesh>();
        // The same Mesh object is refilled, so holders of an earlier pointer see the new shape.
        _mesh->Clear();
        if (arc == kQuad)
            AddQuad(*_mesh, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0});
        else
            BuildArc(*_mesh, arc);
        _mesh->RecalculateBounds();
        // Stores the arc built, not the last one asked for, so small steps add up: after 90, 90.3
        // keeps the mesh and 90.6 rebuilds it.
        _meshArc = arc;
    }
    return _mesh;
}

Color SpriteRenderer::DrawnColor() {
    const Color tint = GetMaterial()->DrawnColor();
    return Color(tint.r * color.r, tint.g * color.g, tint.b * color.b, tint.a * color.a);
}

} // namespace Host
