/*
 * Draws tyre marks as strips of quads in one mesh of fixed size. The sections form a ring:
 * markIndex is the next slot, and after MAX_MARKS sections the oldest are overwritten. A caller
 * passes the index returned by AddSkidMark back in as lastIndex to continue its strip, or -1 to
 * start one. Each new section rewrites only its own part of the mesh arrays, and LateUpdate
 * publishes the changes once per frame.
 */
#include "vehicles/skidmarks/Skidmarks.h"

#include "host/log/Log.h"
#include "host/render/MeshRenderer.h"
#include "host/scene/SceneObject.h"
#include "host/scene/Transform.h"

#include <algorithm>

namespace Kestrine {

namespace {

// Maps bytes to the range 0 to 1, so 255 becomes 1 and 127 about 0.498.
Host::Color ToColor(Rgba8 c) { return Host::Color(c.r, c.g, c.b, c.a) / 255.0f; }

} // namespace

// Mark positions go into the mesh unchanged, so an offset on this transform would shift every mark
// away from where it was made.
void Skidmarks::Awake() {
    Host::Transform& t = GetTransform();
    if (Host::SqrMagnitude(t.Position()) >= 1e-10f) {
        Host::Log::Warning("Skidmarks transform must be at 0,0,0. Setting it to zero now.");
        t.SetPosition(Host::Vector3(0.0f));
        t.SetRotation(Host::IdentityQuaternion());
    }
}

void Skidmarks::Start() { Create(); }

// Called from Start and from AddSkidMark, so a mark may come before Start. The flag makes the
// second call harmless: without it, the marks made so far would be wiped.
void Skidmarks::Create() {
    if (_created) return;
    _created = true;
    for (MarkSection& s : _skidmarks) s = MarkSection{};
    Host::MeshRenderer& renderer = Object().GetOrAddBehaviour<Host::MeshRenderer>();
    _mesh = std::make_shared<Host::Mesh>();
    _mesh->vertices.assign(MAX_MARKS * 4, Host::Vector3(0.0f));
    _mesh->normals.assign(MAX_MARKS * 4, Host::Vector3(0.0f));
    _mesh->colors.assign(MAX_MARKS * 4, Host::Color(0.0f));
    // All indices start at 0, which gives triangles without area, so unused slots draw nothing.
    _mesh->indices.assign(MAX_MARKS * 6, 0u);
    renderer.mesh = _mesh;
    renderer.castShadows = false;
    renderer.receiveShadows = false;
    renderer.SetSharedMaterial(skidmarksMaterial.Make());
}

int Skidmarks::AddSkidMark(const Host::Vector3& pos, const Host::Vector3& normal, float opacity, int lastIndex) {
    if (opacity > 1.0f) opacity = 1.0f;
    if (opacity < 0.0f) return -1;
    Rgba8 colour = black;
    // The fraction is cut off: 0.5 becomes 127, and an opacity below 1/255 becomes 0, which the
    // other overload answers with -1.
    colour.a = static_cast<uint8_t>(opacity * 255.0f);
    return AddSkidMark(pos, normal, colour, lastIndex);
}

// Returns the index to hand in for the next mark, or -1 for an invisible one, which ends the
// strip.
int Skidmarks::AddSkidMark(const Host::Vector3& pos, const Host::Vector3& normal, Rgba8 colour, int lastIndex) {
    if (colour.a == 0) return -1;
    Create();
    const Host::Vector3 p = pos + normal * GROUND_OFFSET;
    MarkSection* prev = nullptr;
    Host::Vector3 d(0.0f);
    if (lastIndex >= 0 && lastIndex < MAX_MARKS) {
        prev = &_skidmarks[static_cast<size_t>(lastIndex)];
        d = p - prev->Pos;
        const float sqr = Host::SqrMagnitude(d);
        // Too close to the last section: handing back the same index lets the distance grow over
        // later calls until a new section is worth a slot.
        if (sqr < MIN_SQR_DISTANCE) return lastIndex;
        // Too far for one quad, so the mark begins a new strip instead of being joined across the
        // gap.
        if (sqr > MAX_SQR_DISTANCE) {
            prev = nullptr;
            lastIndex = -1;
        }
    } else {
        lastIndex = -1;
    }
    MarkSection& section = _skidmarks[static_cast<size_t>(markIndex)];
    section.Pos = p;
    section.Normal = normal;
    section.Colour = colour;
    section.LastIndex = lastIndex;
    if (prev) {
        // The cross product points sideways across the track. For d along (0, 0, 1) and a normal
        // of (0, 1, 0) it is (-1, 0, 0), so with a MARK_WIDTH of 0.4 the edges would lie 0.2 to
        // either side of p.
        const Host::Vector3 dir = Host::Normalized(glm::cross(d, normal));
        const Host::Vector3 w = dir * (MARK_WIDTH * 0.5f);
        section.Tangent = Host::Vector4(dir, 1.0f);
        section.Posl = p + w;
        section.Posr = p - w;
        // A strip's first section had no direction when it was stored, so it takes its edges from
        // the second. This must happen before the mesh update, which reads them.
        if (prev->LastIndex == -1) {
            prev->Tangent = section.Tangent;
            prev->Posl = prev->Pos + w;
            prev->Posr = prev->Pos - w;
        }
    }
    // The update works on the slot at markIndex, so it has to run before the index moves on.
    UpdateSkidmarksMesh();
    const int index = markIndex;
    markIndex = (markIndex + 1) % MAX_MARKS;
    return index;
}

// Slot k owns vertices 4k to 4k+3 and indices 6k to 6k+5. Slot 3, for example, fills vertices 12
// to 15 and indices 18 to 23, with the triangles 12, 14, 13 and 14, 15, 13.
void Skidmarks::UpdateSkidmarksMesh() {
    const int k = markIndex;
    const MarkSection& current = _skidmarks[static_cast<size_t>(k)];
    const size_t v = static_cast<size_t>(k) * 4;
    const size_t i = static_cast<size_t>(k) * 6;
    if (current.LastIndex == -1) {
        // A strip's first section draws nothing yet, and the quad of the
        // section it overwrote must go with it.
        std::fill_n(_mesh->indices.begin() + static_cast<std::ptrdiff_t>(i), 6, static_cast<uint32_t>(v));
        meshUpdated = true;
        return;
    }
    const MarkSection& prev = _skidmarks[static_cast<size_t>(current.LastIndex)];
    _mesh->vertices[v] = prev.Posl;
    _mesh->vertices[v + 1] = prev.Posr;
    _mesh->vertices[v + 2] = current.Posl;
    _mesh->vertices[v + 3] = current.Posr;
    _mesh->normals[v] = _mesh->normals[v + 1] = prev.Normal;
    _mesh->normals[v + 2] = _mesh->normals[v + 3] = current.Normal;
    _tangents[v] = _tangents[v + 1] = prev.Tangent;
    _tangents[v + 2] = _tangents[v + 3] = current.Tangent;
    _mesh->colors[v] = _mesh->colors[v + 1] = ToColor(prev.Colour);
    _mesh->colors[v + 2] = _mesh->colors[v + 3] = ToColor(current.Colour);
    _uvs[v] = Host::Vector2(0, 0);
    _uvs[v + 1] = Host::Vector2(1, 0);
    _uvs[v + 2] = Host::Vector2(0, 1);
    _uvs[v + 3] = Host::Vector2(1, 1);
    const uint32_t base = static_cast<uint32_t>(v);
    const std::array<uint32_t, 6> quad = {base, base + 2, base + 1, base + 2, base + 3, base + 1};
    std::copy(quad.begin(), quad.end(), _mesh->indices.begin() + static_cast<std::ptrdiff_t>(i));
    meshUpdated = true;
}

// Several marks in one frame cost a single MarkChanged. The bounds are set once to a large fixed
// box, so they need no recalculation as the vertices change.
void Skidmarks::LateUpdate() {
    if (!meshUpdated || !_mesh) return;
    meshUpdated = false;
    if (!haveSetBounds) {
        _mesh->bounds.center = Host::Vector3(0.0f);
        _mesh->bounds.extents = Host::Vector3(5000.0f);
        haveSetBounds = true;
    }
    _mesh->MarkChanged();
    if (Host::MeshRenderer* renderer = Object().GetBehaviour<Host::MeshRenderer>()) renderer->mesh = _mesh;
}

} // namespace Kestrine
