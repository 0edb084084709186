/*
 * Checks culling geometry and visibility notification. A camera pose becomes a view-projection
 * matrix, then a frustum that spheres and boxes are tested against, and a separate test carries a
 * box through a matrix. The last test feeds booleans to a visibility state and counts its
 * callbacks.
 */
#include "host/render/DrawList.h"
#include "host/render/Frustum.h"
#include "host/render/Visibility.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

using namespace Host;

namespace {

TEST(FrustumTest, SpheresAndBoundsAgainstACamera) {
    // At the origin looking along +z, 60 degrees, square, 0.3..100.
    const DrawCamera camera = DrawCamera::FromPose(Vector3(0.0f), IdentityQuaternion(), 60.0f, 1.0f, 0.3f, 100.0f);
    const Frustum f = Frustum::FromViewProjection(camera.ViewProjection());
    // At z = 10 the 30 degree half-angle gives a half-width of 10 * tan 30 = 5.77. The sphere at x
    // = 20 lies 20 * cos 30 - 10 * sin 30 = 12.3 outside the side plane, so radius 0.5 misses and
    // 15 reaches in.
    struct Case {
        Vector3 center;
        float radius;
        bool visible;
    } cases[] = {
        {{0, 0, 10}, 0.5f, true},   // straight ahead
        {{0, 0, -10}, 0.5f, false}, // behind
        {{20, 0, 10}, 0.5f, false}, // far right of a 30 degree half-angle
        {{20, 0, 10}, 15.0f, true}, // big enough to reach in
        {{0, 0, 150}, 0.5f, false}, // past the far plane
        {{0, 0, 0.1f}, 0.5f, true}, // crossing the near plane
        {{0, -8, 10}, 0.5f, false}, // below
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f.IntersectsSphere(c.center, c.radius), c.visible)
            << c.center.x << "," << c.center.y << "," << c.center.z;
        // This box encloses the sphere, so a case needs enough margin for both shapes to share one
        // expected answer.
        Bounds b{c.center, Vector3(c.radius)};
        EXPECT_EQ(f.IntersectsBounds(b), c.visible) << c.center.x << "," << c.center.y << "," << c.center.z;
    }
}

TEST(FrustumTest, TransformBoundsCoversTheRotatedBox) {
    const Bounds local{{1, 0, 0}, {1, 0.5f, 0.25f}};
    // The rotation applies before the move: centre (1, 0, 0) turns to (0, 0, -1) and ends at (0,
    // 5, -1), while the x and z extents swap.
    const Matrix4x4 m = glm::rotate(glm::translate(Matrix4x4(1.0f), {0, 5, 0}), glm::radians(90.0f), Vector3(0, 1, 0));
    const Bounds world = TransformBounds(m, local);
    const Vector3 c = Vector3(m * Vector4(local.center, 1.0f));
    EXPECT_NEAR(glm::distance(world.center, c), 0.0f, 1e-5f);
    EXPECT_NEAR(world.extents.x, 0.25f, 1e-5f);
    EXPECT_NEAR(world.extents.y, 0.5f, 1e-5f);
    EXPECT_NEAR(world.extents.z, 1.0f, 1e-5f);
}

TEST(VisibilityTest, CallbacksFireOnChangeOnly) {
    Visibility v;
    int shown = 0, hidden = 0;
    v.onBecameVisible = [&] { ++shown; };
    v.onBecameInvisible = [&] { ++hidden; };
    v.Update(false); // starts invisible: nothing to report
    v.Update(true);
    v.Update(true);
    v.Update(false);
    v.Update(false);
    v.Update(true);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(hidden, 1);
    EXPECT_TRUE(v.IsVisible());
}

} // namespace
