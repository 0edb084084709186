/*
 * Checks a culler that fills a coarse depth grid from occluder boxes and then asks whether other
 * boxes are hidden behind it. Each frame starts with Begin and a view-projection matrix, then
 * occluders are added, and only then do IsVisible or DepthAt give that frame's answer. The tests
 * lean to one side: a hidden box reported as visible costs only a draw, while a visible box
 * reported as hidden would vanish from the picture. They compare answers for hand-placed boxes,
 * check filled cells against exact ray tests, and compare a reused culler with a new one.
 */
#include "host/render/DrawList.h"
#include "host/render/OcclusionCuller.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace Host;

namespace {

// The camera at the origin looks along +z; a wall 10 wide and high, 1 thick, stands at z = 10.
class OcclusionCullerTest : public ::testing::Test {
protected:
    // Begin runs before each test body, so a test can add occluders at once. A test that wants an
    // empty grid again has to call Begin itself.
    void SetUp() override {
        camera = DrawCamera::FromPose(Vector3(0.0f), IdentityQuaternion(), 60.0f, 16.0f / 9.0f);
        culler.Begin(camera.ViewProjection());
    }
    static Bounds Box(Vector3 center, Vector3 extents) { return {center, extents}; }
    // The second vector holds half sizes, so the wall spans -5 to 5 in x and y, and 9.5 to 10.5 in
    // z.
    const Bounds wall = Box({0, 0, 10}, {5, 5, 0.5f});
    DrawCamera camera;
    OcclusionCuller culler;
};

TEST_F(OcclusionCullerTest, OnlyWhatLiesWhollyBehindTheWallIsHidden) {
    ASSERT_TRUE(culler.AddOccluder(Matrix4x4(1.0f), wall));
    struct Case {
        std::string name;
        Bounds box;
        bool visible;
    };
    // Seen from the origin, the wall's outline ends at x/z = 5/9.5, about 0.526, set by its front
    // face. The box at x 9.5, z 20 reaches 10.5/19, about 0.553, so a strip of it shows past the
    // side. For depth, the box touching the back face starts at z 10.5, exactly where the wall
    // ends, and must count as visible; the wall's own mesh starts at 9.3, in front of the
    // occluder's 9.5.
    const std::vector<Case> cases = {
        {"wholly behind", Box({0, 0, 20}, {1, 1, 1}), false},
        {"far behind, near the edge of its shadow", Box({8, 0, 30}, {1, 1, 1}), false},
        {"peeking out past the side", Box({9.5f, 0, 20}, {1, 1, 1}), true},
        {"peeking out over the top", Box({0, 9.5f, 20}, {1, 1, 1}), true},
        {"beside the wall", Box({15, 0, 20}, {1, 1, 1}), true},
        {"in front of the wall", Box({0, 0, 5}, {1, 1, 1}), true},
        {"touching its back face", Box({0, 0, 11.5f}, {1, 1, 1}), true},
        {"reaching through it", Box({0, 0, 12}, {1, 1, 3}), true},
        {"straddling the near plane", Box({0, 0, 0}, {1, 1, 1}), true},
        {"behind the camera and beyond", Box({0, 0, 0}, {1, 1, 30}), true},
        {"the wall's own mesh", Box({0, 0, 10}, {5.2f, 5.2f, 0.7f}), true},
        {"larger than the wall", Box({0, 0, 20}, {10, 10, 1}), true},
    };
    for (const Case& c : cases) EXPECT_EQ(culler.IsVisible(c.box), c.visible) << c.name;
}

TEST_F(OcclusionCullerTest, AnOccluderReachingTheNearPlaneHidesNothing) {
    // This box runs from z -0.5 to 1.5, so some corners lie behind the eye, where dividing by w
    // gives no usable outline. It is refused as a whole, and the grid must stay as if nothing had
    // been added.
    EXPECT_FALSE(culler.AddOccluder(Matrix4x4(1.0f), Box({0, 0, 0.5f}, {20, 20, 1})));
    EXPECT_TRUE(culler.IsVisible(Box({0, 0, 20}, {1, 1, 1})));
    EXPECT_TRUE(culler.IsVisible(Box({0, 0, 200}, {1, 1, 1})));
}

TEST_F(OcclusionCullerTest, WithoutOccludersEverythingIsVisible) {
    EXPECT_TRUE(culler.IsVisible(Box({0, 0, 20}, {1, 1, 1})));
    // Without Begin there is no view to project with, so the answer must fall back to visible.
    OcclusionCuller fresh; // never begun
    EXPECT_TRUE(fresh.IsVisible(Box({0, 0, 20}, {1, 1, 1})));
}

// A cell is covered only when it lies wholly inside the wall's outline, and
// holds no depth nearer than the wall's farthest.
TEST_F(OcclusionCullerTest, CoveredCellsLieWhollyInsideTheOutline) {
    // Off-centre, uneven and turned about a skew axis, so that the outline's edges cross the cells
    // at a slant instead of running along them.
    const Bounds tilted = Box({1.3f, -0.7f, 12.0f}, {3.1f, 2.3f, 0.4f});
    const Matrix4x4 turn = glm::mat4_cast(glm::angleAxis(0.4f, glm::normalize(Vector3(0.3f, 1.0f, 0.2f))));
    // Shifts the box's centre to the origin, turns it, then shifts it back, so it spins in place
    // instead of swinging around the camera.
    const Matrix4x4 place =
        glm::translate(Matrix4x4(1.0f), tilted.center) * turn * glm::translate(Matrix4x4(1.0f), -tilted.center);
    ASSERT_TRUE(culler.AddOccluder(place, tilted));
    const Matrix4x4 m = camera.ViewProjection() * place;
    // Starts at -1, the nearest depth after the divide, and rises to that of the farthest corner.
    // The bits of i choose the signs: i = 5 gives (+x, -y, +z).
    float farthest = -1.0f;
    for (int i = 0; i < 8; ++i) {
        const Vector3 c = tilted.center + tilted.extents * Vector3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
        const Vector4 clip = m * Vector4(c, 1.0f);
        farthest = std::max(farthest, clip.z / clip.w);
    }
    // Each corner of a covered cell: its ray from the eye meets the box.
    const Matrix4x4 inverse = glm::inverse(m);
    int covered = 0;
    for (int y = 0; y < OcclusionCuller::kHeight; ++y)
        for (int x = 0; x < OcclusionCuller::kWidth; ++x) {
            const float d = culler.DepthAt(x, y);
            // Infinity marks a cell that no occluder covers.
            if (d == std::numeric_limits<float>::infinity()) continue;
            ++covered;
            EXPECT_GE(d, farthest - 1e-6f);
            for (int k = 0; k < 4; ++k) {
                // Maps a cell corner to -1..1. The low bit of k picks left or right and the high
                // bit picks the row, so k = 2 is corner (0, 1); x = 0 with k = 0 gives -1, and the
                // last column with k = 1 gives 1.
                const float sx = (x + (k & 1)) / float(OcclusionCuller::kWidth) * 2.0f - 1.0f;
                const float sy = (y + (k >> 1)) / float(OcclusionCuller::kHeight) * 2.0f - 1.0f;
                const Vector4 n = inverse * Vector4(sx, sy, -1.0f, 1.0f), f = inverse * Vector4(sx, sy, 1.0f, 1.0f);
                const Vector3 from = Vector3(n) / n.w, to = Vector3(f) / f.w;
                // The ray through the cell corner meets the (local) box.
                float t0 = 0.0f, t1 = 1.0f;
                for (int a = 0; a < 3; ++a) {
                    const float lo = tilted.Min()[a], hi = tilted.Max()[a], dir = to[a] - from[a];
                    // The ray runs along this pair of faces, and dividing by dir would give
                    // infinity or NaN. If it starts outside them it cannot hit, and t1 = -1 makes
                    // the final check fail because t0 is at least 0.
                    if (std::abs(dir) < 1e-9f) {
                        if (from[a] < lo || from[a] > hi) t1 = -1.0f;
                        continue;
                    }
                    float ta = (lo - from[a]) / dir, tb = (hi - from[a]) / dir;
                    if (ta > tb) std::swap(ta, tb);
                    t0 = std::max(t0, ta), t1 = std::min(t1, tb);
                }
                EXPECT_LE(t0, t1) << "cell " << x << "," << y << " corner " << k;
            }
        }
    // Keeps the test from passing on an empty grid, where the checks inside the loop would not run
    // at all.
    EXPECT_GT(covered, 50);
}

// Two halves of a wall, side by side, hide what stands behind their seam
// only when added together (as one); each alone leaves the seam open.
TEST_F(OcclusionCullerTest, TouchingBoxesHideAsOne) {
    const std::vector<OcclusionCuller::Occluder> halves = {{Matrix4x4(1.0f), Box({-2.5f, 0, 10}, {2.5f, 5, 0.5f})},
                                                           {Matrix4x4(1.0f), Box({2.5f, 0, 10}, {2.5f, 5, 0.5f})}};
    const Bounds behindSeam = Box({0, 0, 20}, {0.5f, 1, 1});
    for (const auto& half : halves) culler.AddOccluder(half.localToWorld, half.box);
    EXPECT_TRUE(culler.IsVisible(behindSeam));
    // Starts the frame over, so the result below comes from the two halves added together and not
    // from what each filled alone.
    culler.Begin(camera.ViewProjection());
    culler.AddOccluders(halves);
    EXPECT_FALSE(culler.IsVisible(behindSeam));
    EXPECT_TRUE(culler.IsVisible(Box({9.5f, 0, 20}, {1, 1, 1})));

    // A gap between them is no seam: nothing merges.
    culler.Begin(camera.ViewProjection());
    // The left half now ends at x = -0.1, leaving a slit up to 0. The tested box is 0.02 wide and
    // stands behind that slit, at x -0.06 to -0.04, so it can be seen through it.
    culler.AddOccluders({{Matrix4x4(1.0f), Box({-2.6f, 0, 10}, {2.5f, 5, 0.5f})}, halves[1]});
    EXPECT_TRUE(culler.IsVisible(Box({-0.05f, 0, 20}, {0.01f, 1, 1})));
}

// One culler frame after frame fills its buffer as a new one would: the same
// occluders seen from elsewhere, one of them turned, one moved, one gone.
TEST_F(OcclusionCullerTest, FramesWithTheSameOccludersFillAsAFreshCuller) {
    // The turn is about the world origin, not the piece's centre, so the piece centred at z 10
    // also swings to about x 5, z 8.7.
    const Matrix4x4 turned = glm::rotate(Matrix4x4(1.0f), glm::radians(30.0f), Vector3(0, 1, 0));
    std::vector<OcclusionCuller::Occluder> pieces = {{Matrix4x4(1.0f), Box({-2.5f, 0, 10}, {2.5f, 5, 0.5f})},
                                                     {Matrix4x4(1.0f), Box({2.5f, 0, 10}, {2.5f, 5, 0.5f})},
                                                     {Matrix4x4(1.0f), Box({0, 7, 10}, {5, 2, 0.5f})}};
    const DrawCamera aside = DrawCamera::FromPose({3, 1, -2}, IdentityQuaternion(), 60.0f, 16.0f / 9.0f);
    struct Frame {
        const char* what;
        std::function<void()> change;
        const DrawCamera* eye;
    };
    // The changes add up from frame to frame: the moved piece is seen with the third still turned,
    // and the last entry restores all three. Reordering the entries would change what they test.
    const Frame frames[] = {
        {"first", [] {}, &camera},
        {"again", [] {}, &camera},
        {"from aside", [] {}, &aside},
        {"a piece turned", [&] { pieces[2].localToWorld = turned; }, &aside},
        {"a piece moved", [&] { pieces[0].box.center.z = 11; }, &camera},
        {"a piece gone", [&] { pieces.pop_back(); }, &camera},
        {"as at first",
         [&] {
             pieces = {{Matrix4x4(1.0f), Box({-2.5f, 0, 10}, {2.5f, 5, 0.5f})},
                       {Matrix4x4(1.0f), Box({2.5f, 0, 10}, {2.5f, 5, 0.5f})},
                       {Matrix4x4(1.0f), Box({0, 7, 10}, {5, 2, 0.5f})}};
         },
         &camera},
    };
    for (const Frame& frame : frames) {
        SCOPED_TRACE(frame.what);
        frame.change();
        culler.Begin(frame.eye->ViewProjection());
        culler.AddOccluders(pieces);
        OcclusionCuller fresh;
        fresh.Begin(frame.eye->ViewProjection());
        fresh.AddOccluders(pieces);
        int differing = 0, covered = 0;
        for (int y = 0; y < OcclusionCuller::kHeight; ++y)
            for (int x = 0; x < OcclusionCuller::kWidth; ++x) {
                // Two uncovered cells both hold infinity and compare equal, so this counts real
                // differences in coverage as well as in depth.
                differing += culler.DepthAt(x, y) != fresh.DepthAt(x, y);
                covered += std::isfinite(fresh.DepthAt(x, y));
            }
        EXPECT_EQ(differing, 0);
        // Equal but empty grids would prove nothing, so each frame must also fill a fair number of
        // cells.
        EXPECT_GT(covered, 100);
    }
}

} // namespace
