/*
 * Checks how UI items become draw-list entries. FillShape turns a partly filled rectangle into a
 * triangle fan, tested by its area and bounds. AppendUi adds items to a DrawList: screen items
 * have their rows flipped to run from the top, world items are placed by their canvas object's
 * transform, and items that are fully transparent or have no canvas object to follow are left out.
 */
#include "host/desktop/UiDrawBuilder.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Host;
using namespace Host::Desktop;

namespace {

// Area of a fan (centre first, then the rim in order).
float FanArea(const std::vector<Vector2>& fan) {
    float area = 0.0f;
    for (size_t i = 2; i < fan.size(); ++i) {
        const Vector2 a = fan[i - 1] - fan[0], b = fan[i] - fan[0];
        // Half the cross product is one triangle's area. The absolute value makes clockwise and
        // anticlockwise fans both count as positive, so either fill direction can be compared with
        // the same share.
        area += std::abs(a.x * b.y - a.y * b.x) * 0.5f;
    }
    return area;
}

TEST(UiDrawBuilderTest, FillShapesCoverTheirShare) {
    const Rect rect{10, 20, 100, 50};
    struct Case {
        FillMethod method;
        float amount;
        int origin;
        bool clockwise;
    } cases[] = {
        {FillMethod::Horizontal, 0.3f, 0, true},  {FillMethod::Horizontal, 0.3f, 1, true},
        {FillMethod::Vertical, 0.5f, 0, true},    {FillMethod::Radial360, 0.25f, 0, true},
        {FillMethod::Radial360, 0.75f, 2, false}, {FillMethod::Radial360, 1.0f, 1, true},
        {FillMethod::Radial180, 0.5f, 0, true},   {FillMethod::Radial180, 1.0f, 3, false},
        {FillMethod::Radial90, 0.5f, 0, true},    {FillMethod::Radial90, 1.0f, 2, false},
    };
    for (const Case& c : cases) {
        const auto fan = FillShape(rect, c.method, c.amount, c.origin, c.clockwise);
        ASSERT_GE(fan.size(), 3u);
        // The whole rectangle is 100 x 50 = 5000, so a 0.3 fill should cover 1500, give or take
        // 100.
        EXPECT_NEAR(FanArea(fan), 5000.0f * c.amount, 5000.0f * 0.02f) << int(c.method) << " " << c.amount;
        for (Vector2 p : fan) {
            EXPECT_GE(p.x, 10.0f - 1e-3f);
            EXPECT_LE(p.x, 110.0f + 1e-3f);
            EXPECT_GE(p.y, 20.0f - 1e-3f);
            EXPECT_LE(p.y, 70.0f + 1e-3f);
        }
    }
    EXPECT_TRUE(FillShape(rect, FillMethod::Radial360, 0.0f, 0, true).empty());
    // A horizontal fill from the right keeps the right edge.
    const auto right = FillShape(rect, FillMethod::Horizontal, 0.3f, 1, true);
    // The right edge is at 10 + 100 = 110, and a 0.3 fill reaches 30 back from it, to 80.
    EXPECT_NEAR(right[1].x, 80.0f, 1e-4f);
}

TEST(UiDrawBuilderTest, ScreenItemsFlipToTopDownRowsAndTextKeepsItsStyle) {
    UIDrawItem image;
    image.screenRect = {10, 20, 100, 50}; // lower-left origin
    image.color = {1, 0, 0, 1};
    UIDrawItem hidden = image;
    hidden.color.a = 0.0f;
    UIDrawItem text;
    text.kind = UIDrawItem::Kind::Text;
    text.screenRect = {0, 0, 200, 40};
    text.fontSize = 20;
    text.color = {1, 1, 1, 0.5f};
    text.alignment = TextAlignment::BottomRight;
    TextRun plain;
    plain.text = "ab";
    TextRun red;
    red.text = "cdef";
    red.color = Color(1, 0, 0, 1);
    red.size = 40.0f;
    text.runs = {plain, red};
    text.maxVisibleCharacters = 4;

    DrawList list;
    AppendUi({image, hidden, text}, 300, 200, list);
    ASSERT_EQ(list.ui.size(), 2u);
    // From the bottom the box spans y = 20 to 70; in a 200-high screen that becomes 200 - 70 = 130
    // to 200 - 20 = 180.
    EXPECT_EQ(list.ui[0].rect.min, Vector2(10, 130));
    EXPECT_EQ(list.ui[0].rect.max, Vector2(110, 180));
    const UiTextDraw& t = list.ui[1].text;
    EXPECT_EQ(t.horizontal, TextAlign::End);
    EXPECT_EQ(t.vertical, TextAlign::End);
    ASSERT_EQ(t.runs.size(), 2u);
    EXPECT_EQ(t.runs[0].text, "ab");
    // The limit of 4 visible characters runs across runs: "ab" uses two, leaving two for "cdef".
    EXPECT_EQ(t.runs[1].text, "cd");
    EXPECT_EQ(t.runs[0].color, Color(1, 1, 1, 0.5f));
    // A run's own colour replaces the item's, but its alpha is multiplied by the item's: 1 x 0.5.
    EXPECT_EQ(t.runs[1].color, Color(1, 0, 0, 0.5f));
    // Run sizes are stored relative to the item's font size: 40 / 20.
    EXPECT_FLOAT_EQ(t.runs[1].sizeScale, 2.0f);
}

TEST(UiDrawBuilderTest, WorldCanvasItemsFollowTheirCanvasObject) {
    Engine engine;
    SceneObject& canvas = engine.GetScene().CreateObject("Sign");
    canvas.GetTransform().SetPosition({10, 2, 5});
    canvas.GetTransform().SetLocalScale({0.01f, 0.01f, 0.01f});
    UIDrawItem item;
    item.worldSpace = true;
    item.canvas = canvas.Handle();
    item.screenRect = {-50, -20, 100, 40}; // canvas units, y up
    UIDrawItem orphan = item;
    orphan.canvas = {};

    DrawList list;
    AppendUi({item, orphan}, 300, 200, list);
    ASSERT_EQ(list.ui.size(), 1u); // no canvas object: nothing to place it by
    const UiDraw& d = list.ui[0];
    EXPECT_TRUE(d.worldSpace);
    // The box's top-left corner lands at the canvas's upper-left in the world.
    const Vector4 topLeft = d.transform * Vector4(d.rect.min, 0.0f, 1.0f);
    // Canvas units shrink by 0.01 and are added to the position: x = 10 - 50 x 0.01 = 9.5, and the
    // top edge at -20 + 40 = 20 gives y = 2 + 0.2. A missing flip would swap the two heights, 2.2
    // and 1.8.
    EXPECT_NEAR(topLeft.x, 9.5f, 1e-4f);
    EXPECT_NEAR(topLeft.y, 2.2f, 1e-4f);
    EXPECT_NEAR(topLeft.z, 5.0f, 1e-4f);
    const Vector4 bottomRight = d.transform * Vector4(d.rect.max, 0.0f, 1.0f);
    EXPECT_NEAR(bottomRight.x, 10.5f, 1e-4f);
    EXPECT_NEAR(bottomRight.y, 1.8f, 1e-4f);
}

} // namespace
