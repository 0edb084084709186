/*
 * Checks how anchors, pivots, offsets and scales turn into rectangles, on a canvas that fills a
 * 1000 by 500 screen unless a test makes it a world canvas. The fixture builds the canvas root,
 * and tests hang elements under it or under each other, then compare rectangles in local, canvas
 * or screen space. Elements that set no anchors or pivot are centred on their parent, and y grows
 * upwards.
 */
#include "host/scene/Engine.h"
#include "host/ui/Canvas.h"
#include "host/ui/CanvasScaler.h"
#include "host/ui/RectTransform.h"
#include "host/ui/Screen.h"

#include <gtest/gtest.h>

namespace {

using namespace Host;

class RectTransformTest : public testing::Test {
protected:
    void SetUp() override {
        // The screen size is static state that outlives a test, so it is reset both before and
        // after each one.
        Screen::Reset();
        Screen::SetSize(1000, 500);
        SceneObject& root = scene().CreateObject("Canvas");
        canvas = &root.AddBehaviour<Canvas>();
        canvasRect = &root.AddBehaviour<RectTransform>();
    }
    void TearDown() override { Screen::Reset(); }
    Scene& scene() { return engine.GetScene(); }
    // Without a parent the element becomes a direct child of the canvas root.
    RectTransform& Element(const char* name, SceneObject* parent = nullptr) {
        SceneObject& object = scene().CreateObject(name, parent ? parent : &canvas->Object());
        return object.AddBehaviour<RectTransform>();
    }

    Engine engine;
    Canvas* canvas = nullptr;
    RectTransform* canvasRect = nullptr;
};

void ExpectRect(const Rect& rect, float x, float y, float w, float h) {
    EXPECT_NEAR(rect.x, x, 1e-3f);
    EXPECT_NEAR(rect.y, y, 1e-3f);
    EXPECT_NEAR(rect.width, w, 1e-3f);
    EXPECT_NEAR(rect.height, h, 1e-3f);
}

TEST_F(RectTransformTest, AnchorsPivotAndOffsets) {
    ExpectRect(canvasRect->CanvasRect(), 0, 0, 1000, 500);

    RectTransform& centred = Element("Centred");
    centred.anchoredPosition = {10, 20};
    centred.sizeDelta = {100, 50};
    // The canvas centre (500, 250) moved by (10, 20) puts the pivot at (510, 270); taking off half
    // the size gives (460, 245). The local rectangle is measured from the pivot, so the position
    // does not enter it.
    ExpectRect(centred.CanvasRect(), 460, 245, 100, 50);
    ExpectRect(centred.LocalRect(), -50, -25, 100, 50);

    // Stretched over the right half, inset by 10 on every side, pivot at the corner.
    RectTransform& half = Element("Half");
    half.anchorMin = {0.5f, 0.0f};
    half.anchorMax = {1.0f, 1.0f};
    half.pivot = {0.0f, 0.0f};
    half.SetOffsetMin({10, 10});
    half.SetOffsetMax({-10, -10});
    ExpectRect(half.CanvasRect(), 510, 10, 480, 480);
    EXPECT_EQ(half.OffsetMin(), Vector2(10, 10));
    EXPECT_EQ(half.OffsetMax(), Vector2(-10, -10));

    // A child of the stretched one, anchored to its top-right corner.
    RectTransform& corner = Element("Corner", &half.Object());
    corner.anchorMin = corner.anchorMax = {1.0f, 1.0f};
    corner.pivot = {1.0f, 1.0f};
    corner.sizeDelta = {40, 20};
    // The parent's top-right corner is at (990, 490), and the pivot sits on it, so the whole size
    // of 40 by 20 is taken off.
    ExpectRect(corner.CanvasRect(), 950, 470, 40, 20);
    EXPECT_EQ(corner.GetCanvas(), canvas);
}

TEST_F(RectTransformTest, ScaleFactorAndLocalScale) {
    RectTransform& box = Element("Box");
    box.sizeDelta = {100, 100};
    canvas->SetScaleFactor(2.0f);
    // At a factor of 2 the same 1000 by 500 pixels hold only 500 by 250 canvas units.
    ExpectRect(canvasRect->CanvasRect(), 0, 0, 500, 250);
    ExpectRect(box.ScreenRect(), 400, 150, 200, 200); // centred, 100 units = 200 px

    box.Object().GetTransform().SetLocalScale({0.5f, 0.5f, 1.0f});
    ExpectRect(box.ScreenRect(), 450, 200, 100, 100); // about the pivot
    Vector2 local;
    ASSERT_TRUE(box.ScreenPointToLocal({500, 250}, local));
    EXPECT_NEAR(local.x, 0.0f, 1e-4f);
    // The factor of 2 and the local scale of 0.5 cancel out, so 50 pixels right of the pivot are
    // 50 local units.
    ASSERT_TRUE(box.ScreenPointToLocal({550, 250}, local));
    EXPECT_NEAR(local.x, 50.0f, 1e-4f);
}

TEST_F(RectTransformTest, ScalerBlendsWidthAndHeightInLogSpace) {
    CanvasScaler& scaler = canvas->Object().AddBehaviour<CanvasScaler>();
    scaler.uiScaleMode = ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {500, 500};
    struct Case {
        float match;
        float expected; // screen 1000 x 500: width ratio 2, height ratio 1
    };
    // The blend multiplies powers of the ratios: at 0.5 it is the root of 2 times 1, about 1.414,
    // where a plain average would give 1.5.
    for (const Case& c : {Case{0.0f, 2.0f}, Case{1.0f, 1.0f}, Case{0.5f, std::sqrt(2.0f)}}) {
        scaler.matchWidthOrHeight = c.match;
        // The new match value has to go through a layout before the scale factor is read.
        canvas->UpdateLayout();
        EXPECT_NEAR(canvas->ScaleFactor(), c.expected, 1e-5f) << c.match;
    }
}

} // namespace

namespace {

// A world canvas (a bar over a head) is placed and scaled by its transform:
// its elements' rects stay in its own units about its pivot, whatever its
// scale and wherever the screen is; a stretched child covers it exactly.
TEST_F(RectTransformTest, AWorldCanvasKeepsItsElementsInItsOwnUnits) {
    canvas->renderMode = RenderMode::WorldSpace;
    canvasRect->sizeDelta = {80, 8};
    canvas->Object().GetTransform().SetLocalScale(Vector3(0.01f));
    canvas->Object().GetTransform().SetLocalPosition(Vector3(3, 2, 1));
    RectTransform& fill = Element("Fill");
    fill.anchorMin = {0, 0};
    fill.anchorMax = {1, 1};
    fill.sizeDelta = {0, 0};
    for (const RectTransform* rect : {canvasRect, &fill}) {
        SCOPED_TRACE(rect->Object().Name());
        // Half of 80 by 8 on either side of the centred pivot gives -40 and -4. Had the scale of
        // 0.01 been applied, they would be -0.4 and -0.04.
        ExpectRect(rect->ScreenRect(), -40, -4, 80, 8);
    }
}

} // namespace
