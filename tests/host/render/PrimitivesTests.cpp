/*
 * Checks the built-in shapes: which way their triangles face, how large they are and how their
 * names are read. Get hands out a mesh for each type, and the tests read its vertices, indices,
 * normals and bounds directly. Closed shapes are checked triangle by triangle, while the flat
 * ones, which have no inside, are checked by their first normal.
 */
#include "host/render/Primitives.h"

#include <gtest/gtest.h>

using namespace Host;

namespace {

// Every triangle of a closed shape faces away from its centre, and its
// normals (when given) agree with the winding.
TEST(PrimitivesTest, TrianglesFaceOutward) {
    for (PrimitiveType type :
         {PrimitiveType::Cube, PrimitiveType::Sphere, PrimitiveType::Capsule, PrimitiveType::Cylinder}) {
        auto mesh = Primitives::Get(type);
        ASSERT_TRUE(mesh);
        ASSERT_FALSE(mesh->indices.empty());
        ASSERT_EQ(mesh->indices.size() % 3, 0u);
        for (size_t i = 0; i < mesh->indices.size(); i += 3) {
            const Vector3 a = mesh->vertices[mesh->indices[i]], b = mesh->vertices[mesh->indices[i + 1]],
                          c = mesh->vertices[mesh->indices[i + 2]];
            // The cross product follows the winding order, and a triangle without area gives zero,
            // so the strict comparison below rejects that too.
            const Vector3 n = glm::cross(b - a, c - a);
            // These shapes surround the origin, so the triangle's middle doubles as the outward
            // direction.
            const Vector3 centroid = (a + b + c) / 3.0f;
            ASSERT_GT(glm::dot(n, centroid), 0.0f) << "shape " << int(type) << " triangle " << i / 3;
            ASSERT_GT(glm::dot(n, mesh->normals[mesh->indices[i]]), 0.0f) << "shape " << int(type);
        }
    }
}

TEST(PrimitivesTest, SizesAndFacing) {
    // Extents are half sizes: the capsule and the cylinder are 2 high and 1 wide, and the plane is
    // 10 by 10 with no height.
    struct Case {
        PrimitiveType type;
        Vector3 extents;
    } cases[] = {
        {PrimitiveType::Cube, {0.5f, 0.5f, 0.5f}},    {PrimitiveType::Sphere, {0.5f, 0.5f, 0.5f}},
        {PrimitiveType::Capsule, {0.5f, 1.0f, 0.5f}}, {PrimitiveType::Cylinder, {0.5f, 1.0f, 0.5f}},
        {PrimitiveType::Plane, {5.0f, 0.0f, 5.0f}},   {PrimitiveType::Quad, {0.5f, 0.5f, 0.0f}},
    };
    for (const Case& c : cases) {
        auto mesh = Primitives::Get(c.type);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(mesh->bounds.extents[k], c.extents[k], 1e-4f) << int(c.type);
        EXPECT_NEAR(glm::length(mesh->bounds.center), 0.0f, 1e-4f);
    }
    // The plane faces up, while the quad faces -z, towards a viewer who looks along +z.
    EXPECT_GT(Primitives::Get(PrimitiveType::Plane)->normals[0].y, 0.99f);
    EXPECT_LT(Primitives::Get(PrimitiveType::Quad)->normals[0].z, -0.99f);
    // None still gives a mesh, an empty one, so callers can read it without a null check.
    EXPECT_EQ(Primitives::Get(PrimitiveType::None)->indices.size(), 0u);
}

TEST(PrimitivesTest, ParsesContentNames) {
    EXPECT_EQ(Primitives::Parse("Capsule"), PrimitiveType::Capsule);
    EXPECT_EQ(Primitives::Parse("Cube"), PrimitiveType::Cube);
    // Names match by exact case, and an unknown name gives no value at all, which keeps it apart
    // from PrimitiveType::None.
    EXPECT_FALSE(Primitives::Parse("cube").has_value());
    EXPECT_FALSE(Primitives::Parse("").has_value());
}

} // namespace
