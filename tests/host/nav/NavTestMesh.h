// A small street map for navigation tests: an L of sidewalk (x 0..20 at
// z 0, then z 0..20 at x 18), a road strip beside it, and a far island.
#pragma once

#include "host/nav/NavMesh.h"
#include "host/nav/NavMeshBuilder.h"

#include <gtest/gtest.h>

namespace NavTest {

inline Host::NavGeometry StreetGeometry() {
    Host::NavGeometry geometry;
    geometry.AddQuad({10.0f, 0.0f, 0.0f}, {20.0f, 4.0f}, 0.0f, Host::NavArea::Walkable);
    geometry.AddQuad({18.0f, 0.0f, 10.0f}, {4.0f, 16.0f}, 0.0f, Host::NavArea::Walkable);
    geometry.AddQuad({10.0f, 0.0f, -5.0f}, {20.0f, 6.0f}, 0.0f, Host::NavArea::Road);
    geometry.AddQuad({60.0f, 0.0f, 60.0f}, {6.0f, 6.0f}, 0.0f, Host::NavArea::Walkable);
    return geometry;
}

inline void LoadStreets(Host::NavMesh& mesh) {
    Host::NavMeshData data;
    std::string error;
    ASSERT_TRUE(Host::NavMeshBuilder::Bake(StreetGeometry(), {}, data, error)) << error;
    ASSERT_TRUE(mesh.Load(data, error)) << error;
}

} // namespace NavTest
