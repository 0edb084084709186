/*
 * Builds the stock meshes and hands out one shared copy of each. Flat faces come from AddQuad,
 * whose facing follows from the order of its two axes; AddRevolved and AddDisc make the round
 * parts and let AddOutwardTriangle settle the winding. The helpers append to the mesh and offset
 * their indices by the vertices already there, so a shape can be put together from several calls.
 * Get builds all types on first use and only reads them afterwards.
 */
#include "host/render/Primitives.h"

#include <array>
#include <cmath>
#include <mutex>

namespace Host {
namespace {

constexpr float Pi = 3.14159265358979f;

// Triangles face outward: cross(b - a, c - a) points away from the inside,
// which is clockwise seen from the front in our left-handed frame.
void AddQuad(Mesh& mesh, Vector3 center, Vector3 u, Vector3 v) {
    // u and v are half edges. The first triangle's edges are 2u and 2u + 2v, whose cross product
    // is 4(u x v), so winding and normal agree; swapping u and v turns the face over.
    const Vector3 n = glm::normalize(glm::cross(u, v));
    const uint32_t base = static_cast<uint32_t>(mesh.vertices.size());
    for (Vector3 p : {center - u - v, center + u - v, center + u + v, center - u + v}) {
        mesh.vertices.push_back(p);
        mesh.normals.push_back(n);
    }
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.indices.push_back(base + i);
}

// Takes the corners in either order: if the normal points toward `inside`, b and c are swapped.
void AddOutwardTriangle(Mesh& mesh, uint32_t a, uint32_t b, uint32_t c, Vector3 inside) {
    const Vector3& pa = mesh.vertices[a];
    const Vector3 n = glm::cross(mesh.vertices[b] - pa, mesh.vertices[c] - pa);
    // The cosine at a pole is not exactly zero in floats, so the ring there keeps a tiny radius
    // and a test for exact zero could miss these slivers.
    if (glm::dot(n, n) < 1e-12f) return; // collapsed at a pole
    const Vector3 centroid = (pa + mesh.vertices[b] + mesh.vertices[c]) / 3.0f;
    if (glm::dot(n, centroid - inside) < 0.0f) std::swap(b, c);
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

// A surface of revolution around y: rings of (radius, y) profile points.
void AddRevolved(Mesh& mesh, const std::vector<Vector2>& profile, const std::vector<Vector3>& profileNormals,
                 int segments) {
    const uint32_t base = static_cast<uint32_t>(mesh.vertices.size());
    for (size_t r = 0; r < profile.size(); ++r) {
        // The first column is repeated at the end, so the index code can use s + 1 without
        // wrapping round.
        for (int s = 0; s <= segments; ++s) {
            const float angle = 2.0f * Pi * static_cast<float>(s) / static_cast<float>(segments);
            const float c = std::cos(angle), sn = std::sin(angle);
            mesh.vertices.emplace_back(profile[r].x * c, profile[r].y, profile[r].x * sn);
            const Vector3 pn = profileNormals[r];
            mesh.normals.push_back(glm::normalize(Vector3(pn.x * c, pn.y, pn.x * sn)));
        }
    }
    const uint32_t row = static_cast<uint32_t>(segments + 1);
    for (uint32_t r = 0; r + 1 < profile.size(); ++r) {
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            // With 24 segments a row has 25 vertices: r = 1, s = 2 gives 27, 28 and, one ring
            // further, 52, 53.
            const uint32_t i0 = base + r * row + s, i1 = i0 + 1, i2 = i0 + row, i3 = i2 + 1;
            // A point on the axis midway between the two rings, which lies within the solid for
            // the profiles used here.
            const Vector3 inside(0.0f, (profile[r].y + profile[r + 1].y) * 0.5f, 0.0f);
            AddOutwardTriangle(mesh, i0, i1, i2, inside);
            AddOutwardTriangle(mesh, i1, i3, i2, inside);
        }
    }
}

void AddDisc(Mesh& mesh, float y, float radius, bool up, int segments) {
    const uint32_t center = static_cast<uint32_t>(mesh.vertices.size());
    const Vector3 n(0.0f, up ? 1.0f : -1.0f, 0.0f);
    mesh.vertices.emplace_back(0.0f, y, 0.0f);
    mesh.normals.push_back(n);
    for (int s = 0; s <= segments; ++s) {
        const float angle = 2.0f * Pi * static_cast<float>(s) / static_cast<float>(segments);
        mesh.vertices.emplace_back(radius * std::cos(angle), y, radius * std::sin(angle));
        mesh.normals.push_back(n);
    }
    // One unit behind the face: below it for an upward disc, above it for a downward one.
    const Vector3 inside(0.0f, y - n.y, 0.0f);
    for (int s = 0; s < segments; ++s) AddOutwardTriangle(mesh, center, center + 1 + s, center + 2 + s, inside);
}

// Points are returned but normals are appended, so two calls sharing `normals` leave only the
// profiles to be joined. Both halves run upward in y, which lets bottom and top follow each other
// directly.
std::vector<Vector2> HemisphereProfile(float radius, float yCenter, bool top, int rings,
                                       std::vector<Vector3>& normals) {
    std::vector<Vector2> profile;
    for (int i = 0; i <= rings; ++i) {
        // top: from the equator up to the pole; bottom: from the pole up to the equator
        const float t = static_cast<float>(i) / static_cast<float>(rings);
        const float phi = top ? t * Pi * 0.5f : -Pi * 0.5f + t * Pi * 0.5f;
        profile.emplace_back(radius * std::cos(phi), yCenter + radius * std::sin(phi));
        normals.emplace_back(std::cos(phi), std::sin(phi), 0.0f);
    }
    return profile;
}

} // namespace

std::shared_ptr<Mesh> Primitives::Build(PrimitiveType type) {
    auto mesh = std::make_shared<Mesh>();
    const int segments = 24;
    switch (type) {
    case PrimitiveType::None:
        break;
    case PrimitiveType::Cube: {
        const Vector3 x(0.5f, 0, 0), y(0, 0.5f, 0), z(0, 0, 0.5f);
        // In each opposite pair the last two arguments trade places, so the face looks along its
        // centre: y x z is +x, z x y is -x. Faces share no vertices, which keeps their normals
        // flat.
        AddQuad(*mesh, x, y, z);
        AddQuad(*mesh, -x, z, y);
        AddQuad(*mesh, y, z, x);
        AddQuad(*mesh, -y, x, z);
        AddQuad(*mesh, z, x, y);
        AddQuad(*mesh, -z, y, x);
        break;
    }
    case PrimitiveType::Sphere: {
        std::vector<Vector3> normals;
        auto profile = HemisphereProfile(0.5f, 0.0f, false, 8, normals);
        auto top = HemisphereProfile(0.5f, 0.0f, true, 8, normals);
        // Eight rings give nine normals per half, so index 9 is the top half's equator. The
        // profile skips the same entry below; both end with 17, and the 9 must follow the ring
        // count.
        normals.erase(normals.begin() + 9); // the equator appears once
        profile.insert(profile.end(), top.begin() + 1, top.end());
        AddRevolved(*mesh, profile, normals, segments);
        break;
    }
    case PrimitiveType::Capsule: {
        std::vector<Vector3> normals;
        // Both equators are kept here, at y -0.5 and 0.5: the band between them is the straight
        // side. With the caps the height runs from -1 to 1.
        auto profile = HemisphereProfile(0.5f, -0.5f, false, 6, normals);
        auto top = HemisphereProfile(0.5f, 0.5f, true, 6, normals);
        profile.insert(profile.end(), top.begin(), top.end());
        AddRevolved(*mesh, profile, normals, segments);
        break;
    }
    case PrimitiveType::Cylinder:
        AddRevolved(*mesh, {{0.5f, -1.0f}, {0.5f, 1.0f}}, {{1, 0, 0}, {1, 0, 0}}, segments);
        // The caps bring their own rim vertices, so the edge stays sharp against the side's level
        // normals.
        AddDisc(*mesh, 1.0f, 0.5f, true, segments);
        AddDisc(*mesh, -1.0f, 0.5f, false, segments);
        break;
    case PrimitiveType::Plane:
        // z x x is +y, so this 10 by 10 square faces up.
        AddQuad(*mesh, Vector3(0.0f), Vector3(0, 0, 5), Vector3(5, 0, 0));
        break;
    case PrimitiveType::Quad:
        // y x x is -z, so this unit square faces -z.
        AddQuad(*mesh, Vector3(0.0f), Vector3(0, 0.5f, 0), Vector3(0.5f, 0, 0));
        break;
    }
    mesh->RecalculateBounds();
    return mesh;
}

const std::shared_ptr<const Mesh>& Primitives::Get(PrimitiveType type) {
    static std::once_flag once;
    static std::array<std::shared_ptr<const Mesh>, 7> meshes;
    std::call_once(once, [] {
        // Relies on the enumerators running from 0 to 6 without gaps; a new type needs this count,
        // the array size and the table in Parse changed together.
        for (int i = 0; i < 7; ++i) meshes[i] = Build(static_cast<PrimitiveType>(i));
    });
    return meshes[static_cast<int>(type)];
}

// The match is exact, so "cube" gives nullopt, while "None" is a valid name with a value of its
// own.
std::optional<PrimitiveType> Primitives::Parse(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, PrimitiveType>, 7> names{{
        {"None", PrimitiveType::None},
        {"Cube", PrimitiveType::Cube},
        {"Sphere", PrimitiveType::Sphere},
        {"Capsule", PrimitiveType::Capsule},
        {"Cylinder", PrimitiveType::Cylinder},
        {"Plane", PrimitiveType::Plane},
        {"Quad", PrimitiveType::Quad},
    }};
    for (const auto& [n, t] : names)
        if (n == name) return t;
    return std::nullopt;
}

} // namespace Host
