/*
 * Checks which box sides and faces can be skipped because nothing can see them, using small scenes
 * whose answers can be worked out by hand. FaceOrder::Sort groups a mesh's triangles by axis and
 * direction, and Ranges then picks what an eye can see, minus the hidden sides. CoveredSides works
 * on whole boxes: MapSides relates local sides to world sides, and Find fills one covered mask and
 * one sealed flag per box. Sides travel as bits of a six-bit mask throughout, so the expected
 * values are built by setting or clearing those bits.
 */
#include "host/desktop/CoveredSides.h"
#include "host/desktop/FaceOrder.h"
#include "host/render/Primitives.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

using namespace Host;
using namespace Host::Desktop;

namespace {

constexpr uint8_t kAll = 0x3F;

// The unit cube with the faces of `missing` (BoxSide bits) left out.
Mesh CubeWithout(uint8_t missing) {
    // The primitive is shared and const, so the work happens on a copy. Its vertices stay
    // untouched, which keeps the sorted indices valid for it.
    const Mesh& cube = *Primitives::Get(PrimitiveType::Cube);
    Mesh mesh = cube;
    mesh.indices.clear();
    std::vector<uint32_t> sorted;
    const FaceOrder order = FaceOrder::Sort(cube, sorted);
    for (int k = 0; k < 3; ++k) {
        const FaceOrder::Axis& axis = order.axes[k];
        // The two lists hold one entry per triangle, while the offsets count indices, hence the
        // factor of 3. For the cube each list has 2 entries, so the positive side fills 6 indices
        // from axis.first and the negative side the 6 after them.
        const size_t positive = axis.positive.size() * 3, negative = axis.negative.size() * 3;
        const auto keep = [&](size_t from, size_t count, int side) {
            if (missing & BoxSide::Bit(side)) return;
            mesh.indices.insert(mesh.indices.end(), sorted.begin() + static_cast<std::ptrdiff_t>(from),
                                sorted.begin() + static_cast<std::ptrdiff_t>(from + count));
        };
        keep(axis.first, positive, BoxSide::High(k));
        keep(axis.first + positive, negative, BoxSide::Low(k));
    }
    return mesh;
}

TEST(FaceOrderTest, KnowsTheFacesOnEachSideOfItsBox) {
    std::vector<uint32_t> indices;
    const FaceOrder cube = FaceOrder::Sort(*Primitives::Get(PrimitiveType::Cube), indices);
    EXPECT_EQ(cube.edgeSides, kAll);
    EXPECT_EQ(cube.closedSides, kAll);
    for (const FaceOrder::Axis& axis : cube.axes) {
        EXPECT_EQ(axis.positiveEdge, 2u);
        EXPECT_EQ(axis.negativeEdge, 2u);
    }
    // Only indices were removed, so the five other sides must keep both their bits while high x
    // loses both.
    const FaceOrder open = FaceOrder::Sort(CubeWithout(BoxSide::Bit(BoxSide::High(0))), indices);
    EXPECT_EQ(open.edgeSides, kAll & ~BoxSide::Bit(BoxSide::High(0)));
    EXPECT_EQ(open.closedSides, kAll & ~BoxSide::Bit(BoxSide::High(0)));
    // A plane has faces on its box's top, but no thickness for a neighbour to hide behind.
    const FaceOrder plane = FaceOrder::Sort(*Primitives::Get(PrimitiveType::Plane), indices);
    EXPECT_TRUE(plane.edgeSides & BoxSide::Bit(BoxSide::High(1)));
    EXPECT_EQ(plane.closedSides, 0);
}

TEST(FaceOrderTest, HiddenSidesLeaveOutOnlyTheirOwnFaces) {
    std::vector<uint32_t> indices;
    const FaceOrder cube = FaceOrder::Sort(*Primitives::Get(PrimitiveType::Cube), indices);
    // Ranges fills these per axis, counted in indices rather than triangles.
    uint32_t first[4], count[4];
    // Seen from beyond the corner (+x, +y, +z): three faces, two triangles each.
    const Vector3 eye(3, 3, 3);
    cube.Ranges(eye, first, count);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(count[k], 6u);
    // High x faces the eye, so hiding it takes its 6 indices away. Low y is already turned away,
    // so hiding it must not cost the visible high y faces anything.
    cube.Ranges(eye, first, count, BoxSide::Bit(BoxSide::High(0)) | BoxSide::Bit(BoxSide::Low(1)));
    EXPECT_EQ(count[0], 0u);
    EXPECT_EQ(count[1], 6u); // the low side faces away anyway
    EXPECT_EQ(count[2], 6u);
    // From below, the bottom is seen unless its side is hidden.
    cube.Ranges({0, -3, 0}, first, count, BoxSide::Bit(BoxSide::Low(1)));
    EXPECT_EQ(count[1], 0u);
}

TEST(CoveredSidesTest, MapsSidesThroughTurnsOfAQuarter) {
    CoveredSides::SideMap map{};
    // Moving and scaling evenly turns nothing, so each local side maps to the same world side.
    ASSERT_TRUE(CoveredSides::MapSides(glm::scale(glm::translate(Matrix4x4(1.0f), {4, 0, 8}), Vector3(0.25f)), map));
    for (int s = 0; s < 6; ++s) EXPECT_EQ(map[static_cast<size_t>(s)], s);
    // A quarter turn about y takes local +x to world -z, and +z to +x.
    ASSERT_TRUE(CoveredSides::MapSides(glm::rotate(Matrix4x4(1.0f), glm::radians(90.0f), Vector3(0, 1, 0)), map));
    EXPECT_EQ(map[BoxSide::High(0)], BoxSide::Low(2));
    EXPECT_EQ(map[BoxSide::High(2)], BoxSide::High(0));
    // The map is a one-to-one renumbering of sides, so a mask taken to world and back must return
    // unchanged. 0x15 sets bits 0, 2 and 4, a mixed pattern that a wrong inverse would disturb.
    EXPECT_EQ(CoveredSides::ToLocal(map, CoveredSides::ToWorld(map, 0x15)), 0x15);
    // At 30 degrees the x and z sides face along no world axis, so there is no side to map them
    // to.
    EXPECT_FALSE(CoveredSides::MapSides(glm::rotate(Matrix4x4(1.0f), glm::radians(30.0f), Vector3(0, 1, 0)), map));
    // A mirrored box still lies on the axes, but it is refused all the same: only turns are
    // accepted.
    EXPECT_FALSE(CoveredSides::MapSides(glm::scale(Matrix4x4(1.0f), Vector3(-1, 1, 1)), map));
}

TEST(CoveredSidesTest, ASideIsCoveredOnlyByAClosedSideSpanningIt) {
    const auto box = [](Vector3 min, Vector3 max, uint8_t closed = kAll) {
        // A box is stored as centre and half size: corners (4, 0, 0) and (8, 4, 4) become (6, 2,
        // 2) and (2, 2, 2).
        return CoveredSides::Box{{(min + max) * 0.5f, (max - min) * 0.5f}, kAll, closed};
    };
    const uint8_t highX = BoxSide::Bit(BoxSide::High(0)), lowX = BoxSide::Bit(BoxSide::Low(0));
    struct Case {
        const char* what;
        CoveredSides::Box other;
        uint8_t first, second; // expected covered sides
    };
    const CoveredSides::Box first = box({0, 0, 0}, {4, 4, 4});
    // Covering is judged in each direction separately. The larger neighbour spans -1 to 5 on y and
    // z, so it covers the first box's 0 to 4, but not the reverse. The open neighbour cannot
    // cover, yet its own low x is still covered by the closed box. The side planes must also meet:
    // a gap of 0.5 or an overlap of 1 covers nothing.
    const Case cases[] = {
        {"side by side", box({4, 0, 0}, {8, 4, 4}), highX, lowX},
        {"larger neighbour", box({4, -1, -1}, {6, 5, 5}), highX, 0},
        {"smaller neighbour", box({4, 1, 1}, {6, 3, 3}), 0, lowX},
        {"a gap between", box({4.5f, 0, 0}, {8, 4, 4}), 0, 0},
        {"overlapping", box({3, 0, 0}, {7, 4, 4}), 0, 0},
        {"open neighbour", box({4, 0, 0}, {8, 4, 4}, kAll & ~lowX), 0, lowX},
        {"on top", box({0, 4, 0}, {4, 8, 4}), BoxSide::Bit(BoxSide::High(1)), BoxSide::Bit(BoxSide::Low(1))},
    };
    CoveredSides covered;
    std::vector<uint8_t> bits, sealed;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        covered.Find({first, c.other}, Vector3(-20.0f), bits, sealed);
        // Results come in the order of the boxes passed in; a wrong size stops the test before
        // bits[1] is read.
        ASSERT_EQ(bits.size(), 2u);
        EXPECT_EQ(bits[0], c.first);
        EXPECT_EQ(bits[1], c.second);
    }
}

TEST(CoveredSidesTest, AHollowSeenOnlyThroughClosedOrCoveredSidesIsSealed) {
    // Storeys 4 high, closed on their four walls and open above and below,
    // stacked; a roof closed below may stand on top.
    const auto storey = [](float y) {
        const uint8_t walls = kAll & ~BoxSide::Bit(BoxSide::High(1)) & ~BoxSide::Bit(BoxSide::Low(1));
        // The centre is 2 above y and the half height is 2, so storey(0) spans 0 to 4 and
        // storey(4) spans 4 to 8. The roof below spans 8 to 10.
        return CoveredSides::Box{{{2, y + 2, 2}, {2, 2, 2}}, kAll, walls};
    };
    const CoveredSides::Box roof{{{2, 9, 2}, {2, 1, 2}}, kAll, kAll};
    const CoveredSides::Box narrow{{{2, 6, 2}, {1, 2, 1}}, kAll, kAll & ~BoxSide::Bit(BoxSide::Low(1))};
    struct Case {
        const char* what;
        std::vector<CoveredSides::Box> boxes;
        Vector3 eye;
        std::vector<uint8_t> sealed;
    };
    // A hollow is sealed when the eye faces none of its open ends. Stacked storeys form one hollow
    // from 0 to 8, so an eye at height 6 sees into neither, though it is above the lower one's top
    // at 4. The narrow box spans only 1 to 3, so the lower top stays open to that eye, while its
    // own open bottom faces away.
    const Case cases[] = {
        {"one storey from the street", {storey(0)}, {2, 2, -10}, {1}},
        {"one storey from above", {storey(0)}, {2, 10, -10}, {0}},
        {"one storey from below", {storey(0)}, {2, -3, -10}, {0}},
        {"from inside", {storey(0)}, {2, 2, 2}, {0}},
        {"two storeys from the upper one's height", {storey(0), storey(4)}, {2, 6, -10}, {1, 1}},
        {"two storeys from above", {storey(0), storey(4)}, {2, 12, -10}, {0, 0}},
        {"two storeys and a roof from above", {storey(0), storey(4), roof}, {2, 14, -10}, {1, 1, 1}},
        {"a narrower box on top is no part of the hollow", {storey(0), narrow}, {2, 6, -10}, {0, 1}},
    };
    CoveredSides sides;
    std::vector<uint8_t> covered, sealed;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sides.Find(c.boxes, c.eye, covered, sealed);
        EXPECT_EQ(sealed, c.sealed);
    }
}

TEST(CoveredSidesTest, WhatItKeepsServesOnlyTheVerySameBoxes) {
    // One finder called frame after frame answers as a new one would: the
    // same boxes from other eyes, then a roof that opens, moves by a hair or goes.
    const auto box = [](Vector3 min, Vector3 max, uint8_t closed = kAll) {
        return CoveredSides::Box{{(min + max) * 0.5f, (max - min) * 0.5f}, kAll, closed};
    };
    const uint8_t walls = kAll & ~BoxSide::Bit(BoxSide::High(1)) & ~BoxSide::Bit(BoxSide::Low(1));
    const CoveredSides::Box lower = box({0, 0, 0}, {4, 4, 4}, walls), upper = box({0, 4, 0}, {4, 8, 4}, walls);
    const CoveredSides::Box roof = box({0, 8, 0}, {4, 9, 4});
    // Frames 0 to 2 change only the eye. Frames 3 to 5 change the roof: open above and below,
    // raised to leave a gap of 0.01, then absent. Frame 6 repeats frame 0, so an answer kept from
    // the changed roofs would show.
    const struct {
        std::vector<CoveredSides::Box> boxes;
        Vector3 eye;
    } frames[] = {
        {{lower, upper, roof}, {2, 12, -10}},
        {{lower, upper, roof}, {2, -3, -10}},
        {{lower, upper, roof}, {2, 2, 2}},
        {{lower, upper, box({0, 8, 0}, {4, 9, 4}, walls)}, {2, 12, -10}},
        {{lower, upper, box({0, 8.01f, 0}, {4, 9, 4})}, {2, 12, -10}},
        {{lower, upper}, {2, 12, -10}},
        {{lower, upper, roof}, {2, 12, -10}},
    };
    CoveredSides kept;
    std::vector<uint8_t> covered, sealed, freshCovered, freshSealed;
    int frame = 0;
    for (const auto& f : frames) {
        SCOPED_TRACE(testing::Message() << "frame " << frame++);
        kept.Find(f.boxes, f.eye, covered, sealed);
        // A temporary finder has no earlier frames to draw on, so its answer is the reference for
        // the reused one.
        CoveredSides().Find(f.boxes, f.eye, freshCovered, freshSealed);
        EXPECT_EQ(covered, freshCovered);
        EXPECT_EQ(sealed, freshSealed);
    }
    // The roof seals the hollow from above; opened, moved off or gone, it does not.
    kept.Find(frames[0].boxes, frames[0].eye, covered, sealed);
    EXPECT_EQ(sealed, (std::vector<uint8_t>{1, 1, 1}));
    for (int f : {3, 4, 5}) {
        kept.Find(frames[f].boxes, frames[f].eye, covered, sealed);
        EXPECT_EQ(sealed[0], 0) << "frame " << f;
    }
}

} // namespace
