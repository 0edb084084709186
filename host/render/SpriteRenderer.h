// A flat sprite: a unit quad in the object's local x-y plane drawn with its
// material. A material with the "_Arc2" float draws a ring instead, of that
// many degrees clockwise from local +y (360 a full ring, 0 nothing).
#pragma once

#include "host/mesh/Mesh.h"
#include "host/render/Material.h"
#include "host/scene/Behaviour.h"
#include "host/scene/Fields.h"

#include <memory>

namespace Host {

class SpriteRenderer : public Behaviour {
public:
    static constexpr float kRingInner = 0.4f; // radii of the ring, local units
    static constexpr float kRingOuter = 0.5f;

    SpriteRenderer() = default;
    // A copy shares the settings; its own material and mesh are made anew.
    SpriteRenderer(const SpriteRenderer& other) : Behaviour(other), color(other.color), material(other.material) {}

    Color color{1.0f};
    MaterialSettings material;

    template <class V>
    void Fields(V& v) {
        v("color", color);
        v("material", material);
    }

    static int Arc2Id(); // "_Arc2"

    // This renderer's own material, made from `material` on first call.
    MaterialPtr GetMaterial();
    // What is drawn now: the quad, or the ring of the material's arc; null
    // for an arc of 0 degrees.
    std::shared_ptr<const Mesh> DrawnMesh();
    Color DrawnColor();

private:
    MaterialPtr _material;
    std::shared_ptr<Mesh> _mesh;
    float _meshArc = -1; // the arc _mesh was built for; 361 for the quad
};

} // namespace Host
