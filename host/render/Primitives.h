// Built-in shapes for objects that have no mesh of their own, sized as the
// designers expect: cube 1 m, sphere 1 m across, capsule and cylinder 2 m
// tall and 1 m across, plane 10 x 10 m facing up, quad 1 x 1 m facing -z.
#pragma once

#include "host/mesh/Mesh.h"

#include <memory>
#include <optional>
#include <string_view>

namespace Host {

enum class PrimitiveType { None, Cube, Sphere, Capsule, Cylinder, Plane, Quad };

class Primitives {
public:
    // One shared mesh per shape, built on first use; empty for None.
    static const std::shared_ptr<const Mesh>& Get(PrimitiveType type);
    static std::shared_ptr<Mesh> Build(PrimitiveType type);
    // "Cube", "Sphere", ... as content names them; nullopt for an unknown name.
    static std::optional<PrimitiveType> Parse(std::string_view name);
};

} // namespace Host
