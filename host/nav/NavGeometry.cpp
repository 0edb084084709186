/*
 * Collects triangles for a navigation bake, either from code or from JSON text, and fingerprints
 * them. Quads and JSON triangles pass through AddTriangle, which settles the winding; Append
 * copies triangles as they are. Three indices and one area per triangle must stay in step, because
 * TriangleCount counts the areas.
 */
#include "host/nav/NavGeometry.h"

#include "host/io/JsonText.h"
#include "host/nav/NavAreas.h"

#include <nlohmann/json.hpp>

#include <cstring>

namespace Host {

void NavGeometry::AddTriangle(const Vector3& a, const Vector3& b, const Vector3& c, uint8_t area) {
    // Recast takes a face as walkable when cross(b - a, c - a) points up.
    const Vector3 normal = glm::cross(b - a, c - a);
    // Taken before the pushes, so it is the index of this triangle's first vertex. Vertices are
    // not shared between triangles: with two triangles stored, base is 6 and the new indices are
    // 6, 7, 8.
    const auto base = static_cast<int32_t>(vertices.size());
    vertices.push_back(a);
    // Swapping b and c turns the face over. For a = (0,0,0), b = (1,0,0), c = (0,0,1) the cross
    // product is (0,-1,0), so c is stored before b. Vertical and degenerate triangles keep their
    // order.
    if (normal.y >= 0.0f) {
        vertices.push_back(b);
        vertices.push_back(c);
    } else {
        vertices.push_back(c);
        vertices.push_back(b);
    }
    indices.insert(indices.end(), {base, base + 1, base + 2});
    areas.push_back(area);
}

// size.y is the length along z. Size (4, 2) at the origin without yaw gives corners (-2,0,-1),
// (2,0,-1), (2,0,1) and (-2,0,1), split along the p0-p2 diagonal. The corner order here doesn't
// matter, as AddTriangle flips what faces down.
void NavGeometry::AddQuad(const Vector3& center, const Vector2& size, float yawDegrees, uint8_t area) {
    const Quaternion turn = AngleAxis(yawDegrees, VectorUp());
    const Vector3 x = turn * Vector3(size.x * 0.5f, 0.0f, 0.0f);
    const Vector3 z = turn * Vector3(0.0f, 0.0f, size.y * 0.5f);
    const Vector3 p0 = center - x - z, p1 = center + x - z, p2 = center + x + z, p3 = center - x + z;
    AddTriangle(p0, p1, p2, area);
    AddTriangle(p0, p2, p3, area);
}

// The other geometry's indices are shifted past the vertices already here: with 6 present, its
// index 2 becomes 8. `other` must be a different object, since the containers grow while it is
// being read.
void NavGeometry::Append(const NavGeometry& other) {
    const auto base = static_cast<int32_t>(vertices.size());
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    for (int32_t index : other.indices) indices.push_back(base + index);
    areas.insert(areas.end(), other.areas.begin(), other.areas.end());
}

namespace {

// Continues from the hash passed in, so several buffers chain into one value. It works on raw
// bytes: 0.0 and -0.0 hash differently.
void HashBytes(uint64_t& hash, const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
}

// May leave `out` partly written on failure. The finite test runs after narrowing to float, so a
// number too large for a float, such as 1e300, is refused too.
bool ReadVector3(const nlohmann::json& json, Vector3& out) {
    if (!json.is_array() || json.size() != 3) return false;
    for (int i = 0; i < 3; ++i) {
        if (!json[i].is_number()) return false;
        out[i] = json[i].get<float>();
    }
    return std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z);
}

bool ReadArea(const nlohmann::json& json, uint8_t& out) {
    // A missing key arrives here as null, because the callers pass null as the default.
    if (json.is_null()) {
        out = NavArea::Walkable;
        return true;
    }
    // Whole numbers 0 to 31 pass. 3.0 is neither an integer nor a string in JSON terms and is
    // refused, as is the string "3".
    if (json.is_number_integer()) {
        const auto value = json.get<int64_t>();
        if (value < 0 || value >= NavArea::Count) return false;
        out = static_cast<uint8_t>(value);
        return true;
    }
    if (!json.is_string()) return false;
    const std::string name = json.get<std::string>();
    if (name == "Walkable")
        out = NavArea::Walkable;
    else if (name == "Not Walkable" || name == "NotWalkable")
        out = NavArea::NotWalkable;
    else if (name == "Jump")
        out = NavArea::Jump;
    else if (name == "Road")
        out = NavArea::Road;
    else
        return false;
    return true;
}

} // namespace

// Order counts: the same triangles added in another sequence give another hash. Changing what is
// hashed, or how, makes the hashes stored with earlier bakes differ.
uint64_t NavGeometry::Hash() const {
    uint64_t hash = 14695981039346656037ull;
    for (const Vector3& v : vertices) HashBytes(hash, &v.x, sizeof(float) * 3);
    if (!indices.empty()) HashBytes(hash, indices.data(), indices.size() * sizeof(int32_t));
    if (!areas.empty()) HashBytes(hash, areas.data(), areas.size());
    return hash;
}

bool NavGeometry::FromJson(std::string_view text, NavGeometry& out, std::string& error) {
    const std::optional<nlohmann::json> parsed = ParseJson(text, error);
    if (!parsed) return false;
    const nlohmann::json& json = *parsed;
    if (!json.is_object()) {
        error = "not a JSON object";
        return false;
    }
    // Filled locally and moved to `out` at the very end, so an error return leaves the caller's
    // geometry as it was. An object with neither key gives an empty geometry and still returns
    // true.
    NavGeometry geometry;
    if (auto quads = json.find("quads"); quads != json.end()) {
        if (!quads->is_array()) {
            error = "'quads' is not an array";
            return false;
        }
        for (size_t i = 0; i < quads->size(); ++i) {
            const auto& quad = (*quads)[i];
            Vector3 center(0.0f);
            uint8_t area = NavArea::Walkable;
            const auto size = quad.value("size", nlohmann::json());
            // Yaw may be left out and is then 0; a missing size becomes null and fails the array
            // test below.
            const auto yaw = quad.value("yaw", nlohmann::json(0.0));
            if (!quad.is_object() || !ReadVector3(quad.value("center", nlohmann::json()), center) || !size.is_array() ||
                size.size() != 2 || !size[0].is_number() || !size[1].is_number() || !yaw.is_number() ||
                !ReadArea(quad.value("area", nlohmann::json()), area)) {
                error =
                    "quad " + std::to_string(i) + " needs center [x,y,z], size [sx,sz], a number yaw and a known area";
                return false;
            }
            const Vector2 extent(size[0].get<float>(), size[1].get<float>());
            // Written as !(x > 0) so that NaN fails as well.
            if (!(extent.x > 0.0f) || !(extent.y > 0.0f) || !std::isfinite(extent.x) || !std::isfinite(extent.y)) {
                error = "quad " + std::to_string(i) + " has a size that is not positive";
                return false;
            }
            geometry.AddQuad(center, extent, yaw.get<float>(), area);
        }
    }
    if (auto triangles = json.find("triangles"); triangles != json.end()) {
        if (!triangles->is_array()) {
            error = "'triangles' is not an array";
            return false;
        }
        for (size_t i = 0; i < triangles->size(); ++i) {
            const auto& triangle = (*triangles)[i];
            Vector3 a, b, c;
            uint8_t area = NavArea::Walkable;
            // The object test must come first, since value() throws on any other JSON type.
            if (!triangle.is_object() || !ReadVector3(triangle.value("a", nlohmann::json()), a) ||
                !ReadVector3(triangle.value("b", nlohmann::json()), b) ||
                !ReadVector3(triangle.value("c", nlohmann::json()), c) ||
                !ReadArea(triangle.value("area", nlohmann::json()), area)) {
                error = "triangle " + std::to_string(i) + " needs a, b, c as [x,y,z] and a known area";
                return false;
            }
            geometry.AddTriangle(a, b, c, area);
        }
    }
    out = std::move(geometry);
    return true;
}

} // namespace Host
