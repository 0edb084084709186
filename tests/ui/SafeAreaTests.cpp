/*
 * Gives the static Screen a size and a safe rectangle, then checks where the safe-area behaviours
 * put their rect transforms. A fitter turns the safe rectangle into anchors, as fractions of the
 * screen, and a compensator below it pushes an edge of its own rectangle back out by the inset.
 * The canvas has no scaler here, so one canvas unit is one pixel. The screen has to be set before
 * a behaviour is made or refreshed. The match of the canvas scaler is a plain calculation and is
 * tested without a scene.
 */
#include "host/scene/Engine.h"
#include "host/ui/Canvas.h"
#include "host/ui/RectTransform.h"
#include "host/ui/Screen.h"
#include "ui/AdaptiveCanvasScaler.h"
#include "ui/SafeAreaCompensator.h"
#include "ui/SafeAreaFitter.h"
#include "ui/UISafeArea.h"

#include <gtest/gtest.h>

namespace {

using namespace Host;
using namespace Kestrine;

class SafeAreaTest : public testing::Test {
protected:
    // The size and the safe area are static, so they would otherwise carry over into the next
    // test.
    void TearDown() override { Screen::Reset(); }
    void SetScreen(int w, int h, Rect safe) {
        Screen::SetSize(w, h);
        Screen::SetSafeArea(safe);
    }
    // Made on first use and then shared by all objects of a test. Inside this class the name
    // Canvas means this method, which is why the behaviour is written Host::Canvas.
    SceneObject& Canvas() {
        if (!_canvas) {
            _canvas = &engine.GetScene().CreateObject("Canvas");
            _canvas->AddBehaviour<Host::Canvas>();
            _canvas->AddBehaviour<RectTransform>();
        }
        return *_canvas;
    }
    // The behaviour's Awake runs when it is added, after the rect transform.
    template <class T>
    T& Make(const char* name, SceneObject* parent = nullptr) {
        SceneObject& object = engine.GetScene().CreateObject(name, parent ? parent : &Canvas());
        // Stretched over the parent, the object starts with anchors 0 to 1, so any other anchors
        // are the work of the behaviour.
        object.AddBehaviour<RectTransform>().Stretch();
        return object.AddBehaviour<T>();
    }

    Engine engine;
    SceneObject* _canvas = nullptr;
};

void ExpectAnchors(const RectTransform& rect, Vector2 min, Vector2 max) {
    EXPECT_NEAR(rect.anchorMin.x, min.x, 1e-5f);
    EXPECT_NEAR(rect.anchorMin.y, min.y, 1e-5f);
    EXPECT_NEAR(rect.anchorMax.x, max.x, 1e-5f);
    EXPECT_NEAR(rect.anchorMax.y, max.y, 1e-5f);
}

TEST_F(SafeAreaTest, FitterAnchorsFollowTheSafeArea) {
    struct Case {
        int w, h;
        Rect safe;
        bool ignoreBottom;
        Vector2 minRestriction, maxRestriction;
        Vector2 min, max;
    };
    // In pixels, 90/2400 = 0.0375 and (90 + 2190)/2400 = 0.95. A minimum restriction of 0 holds
    // the lower anchor at the edge and 1 leaves it free; for the maximum it is the other way
    // round. So the third row keeps the full width and the fourth gives way to the cut-outs.
    const Case cases[] = {
        {1080, 2400, {0, 90, 1080, 2190}, false, {0, 1}, {1, 0}, {0, 0.0375f}, {1, 0.95f}},
        {1080, 2400, {0, 90, 1080, 2190}, true, {0, 1}, {1, 0}, {0, 0}, {1, 0.95f}},
        {2400, 1080, {100, 0, 2200, 1080}, false, {0, 1}, {1, 0}, {0, 0}, {1, 1}},
        {2400, 1080, {100, 0, 2200, 1080}, false, {1, 1}, {0, 0}, {100.0f / 2400, 0}, {2300.0f / 2400, 1}},
    };
    for (const Case& c : cases) {
        SetScreen(c.w, c.h, c.safe);
        SafeAreaFitter& fitter = Make<SafeAreaFitter>("Fitter");
        fitter.ignoreBottom = c.ignoreBottom;
        fitter.minAnchorRestriction = c.minRestriction;
        fitter.maxAnchorRestriction = c.maxRestriction;
        // The behaviour already woke inside Make, before these fields were set, so it has to be
        // told to apply them.
        fitter.Refresh();
        ExpectAnchors(fitter.RectTransform(), c.min, c.max);
    }

    // UISafeArea ignores any restriction.
    SetScreen(2400, 1080, {100, 0, 2200, 1080});
    UISafeArea& area = Make<UISafeArea>("Area");
    ExpectAnchors(*area.Object().GetBehaviour<RectTransform>(), {100.0f / 2400, 0}, {2300.0f / 2400, 1});
}

TEST_F(SafeAreaTest, CompensatorsReachUnderTheCutOutWithoutAccumulating) {
    SetScreen(1080, 2400, {0, 90, 1080, 2190});
    SafeAreaFitter& fitter = Make<SafeAreaFitter>("Fitter"); // anchors 0.0375 .. 0.95 of 2400 units
    ASSERT_NEAR(fitter.RectTransform().CanvasRect().height, 2190.0f, 1e-2f);

    SceneObject& topObject = engine.GetScene().CreateObject("Top", &fitter.Object());
    RectTransform& top = topObject.AddBehaviour<RectTransform>();
    top.sizeDelta = {100, 100};
    SafeAreaCompensator& topCompensator = topObject.AddBehaviour<SafeAreaCompensator>();
    topCompensator.safeAreaFitter = fitter.Object().GetHandle<SafeAreaFitter>();
    topCompensator.Refresh();
    // The upper edge moves from 50 by 210, which is 2400 - 2190, the height lost at both ends
    // together and not only the 120 above the safe area.
    EXPECT_NEAR(top.OffsetMax().y, 50.0f + 210.0f, 1e-2f);
    EXPECT_NEAR(top.OffsetMin().y, -50.0f, 1e-2f);

    SceneObject& bottomObject = engine.GetScene().CreateObject("Bottom", &fitter.Object());
    RectTransform& bottom = bottomObject.AddBehaviour<RectTransform>();
    bottom.sizeDelta = {100, 100};
    SafeAreaCompensator& bottomCompensator = bottomObject.AddBehaviour<SafeAreaCompensator>();
    bottomCompensator.compensationMode = SafeAreaCompensationMode::Bottom;
    bottomCompensator.safeAreaFitter = fitter.Object().GetHandle<SafeAreaFitter>();
    // Each pass must start from the original rectangle: a second pass on top of the first would
    // make the height 280. The expected one is 190 high around -45, so it spans -140 to 50 and its
    // upper edge has not moved.
    for (int i = 0; i < 3; ++i) {
        bottomCompensator.Refresh();
        topCompensator.Refresh();
        EXPECT_NEAR(bottom.sizeDelta.y, 190.0f, 1e-2f); // grew by the inset of 90
        EXPECT_NEAR(bottom.anchoredPosition.y, -45.0f, 1e-2f);
        EXPECT_NEAR(bottom.OffsetMin().y, -140.0f, 1e-2f); // the bottom edge went down by 90
        EXPECT_NEAR(top.OffsetMax().y, 260.0f, 1e-2f);
    }

    // A compensator follows its fitter's refreshes once enabled.
    SetScreen(1080, 2400, {0, 0, 1080, 2400});
    // The fitter was assigned after the behaviour had been added, so switching it off and on lets
    // it enable with the fitter known. Then only the fitter is refreshed, and with no inset left
    // the height returns to 100.
    bottomCompensator.SetEnabled(false);
    bottomCompensator.SetEnabled(true);
    fitter.Refresh();
    EXPECT_NEAR(bottom.sizeDelta.y, 100.0f, 1e-2f);
}

TEST_F(SafeAreaTest, FitterRefreshesOneFrameAfterTheLayoutChanges) {
    SetScreen(1080, 2400, {0, 90, 1080, 2190});
    SafeAreaFitter& fitter = Make<SafeAreaFitter>("Fitter");
    int refreshes = 0;
    fitter.Refreshed.AddListener([&] { ++refreshes; });
    engine.RunFrame(1.0 / 60.0); // the canvas records the layout
    EXPECT_EQ(refreshes, 0);

    SetScreen(2400, 1080, {100, 0, 2200, 1080}); // rotated
    engine.RunFrame(1.0 / 60.0);                 // the change is seen after the late updates
    EXPECT_EQ(refreshes, 0);
    engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(refreshes, 1);
    // The safe area leaves out 100 pixels at each side, but a fitter with its default restrictions
    // keeps the full width.
    ExpectAnchors(fitter.RectTransform(), {0, 0}, {1, 1});
    // Its own new anchors count as a change once more; then the layout is still.
    for (int i = 0; i < 5; ++i) engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(refreshes, 2);
    ExpectAnchors(fitter.RectTransform(), {0, 0}, {1, 1});
}

TEST(AdaptiveCanvasScalerTest, MatchFollowsTheAspectRatio) {
    AdaptiveCanvasScaler scaler;
    scaler.a_WidthHeightMatchValueByAspectData = {1.5f, 0.0f};
    scaler.b_WidthHeightMatchValueByAspectData = {2.0f, 1.0f};
    // The ratio 1920/1080 = 1.778 lies between the two points, so the match is (1.778 - 1.5) / (2
    // - 1.5) = 0.556.
    EXPECT_NEAR(scaler.MatchFor(1920, 1080), 0.5555556f, 1e-5f);
    // The longer side is divided by the shorter: 2400/1080 = 2.22 is past the second point and
    // gives its value, whereas width over height, 0.45, would give 0.
    EXPECT_FLOAT_EQ(scaler.MatchFor(1080, 2400), 1.0f);
    EXPECT_FLOAT_EQ(scaler.MatchFor(1000, 1000), 0.0f);
    // Both points now share one ratio, so there is no span to divide by, and the first point's
    // value is the answer.
    scaler.b_WidthHeightMatchValueByAspectData = {1.5f, 1.0f};
    EXPECT_FLOAT_EQ(scaler.MatchFor(1920, 1080), 0.0f);
}

} // namespace
