/*
 * Checks curve evaluation between and beyond the keys, and the reading and writing of curves as
 * JSON. The expected numbers follow from cubic Hermite segments, whose shape depends on the key
 * values and on the slopes at both ends.
 */
#include "host/math/Curve.h"
#include "host/math/CurveJson.h"

#include <gtest/gtest.h>

namespace {

using Host::Curve;
using Host::CurveWrapMode;
using Host::Keyframe;

TEST(CurveTest, HermiteSegmentsHonourValuesAndSlopes) {
    Curve linear = Curve::Linear(0.0f, 0.0f, 2.0f, 4.0f);
    EXPECT_FLOAT_EQ(linear.Evaluate(0.5f), 1.0f);
    EXPECT_FLOAT_EQ(linear.Evaluate(1.0f), 2.0f);

    // Flat tangents give the smoothstep shape between two keys.
    Curve ease({{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}});
    EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 0.5f);
    // 3*t*t - 2*t*t*t at 0.25 is 0.1875 - 0.03125 = 0.15625; a straight line would give 0.25.
    EXPECT_FLOAT_EQ(ease.Evaluate(0.25f), 0.15625f);

    // Keys given out of order are sorted; a key's value is met exactly.
    Curve three({{2.0f, 5.0f}, {0.0f, 1.0f}, {1.0f, 3.0f, 2.0f, 2.0f}});
    EXPECT_FLOAT_EQ(three.Evaluate(1.0f), 3.0f);
    EXPECT_FLOAT_EQ(three.Evaluate(2.0f), 5.0f);

    // Infinite slopes step.
    Curve step({{0.0f, 1.0f, 0.0f, INFINITY}, {1.0f, 2.0f, INFINITY, 0.0f}});
    EXPECT_FLOAT_EQ(step.Evaluate(0.9f), 1.0f);
}

TEST(CurveTest, EmptySingleAndWrapModes) {
    // Neither case has a segment to evaluate: no keys gives 0, and a single key gives its value
    // even far from its time.
    EXPECT_FLOAT_EQ(Curve().Evaluate(3.0f), 0.0f);
    EXPECT_FLOAT_EQ(Curve({{1.0f, 7.0f}}).Evaluate(-5.0f), 7.0f);

    Curve curve = Curve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    struct Case {
        CurveWrapMode mode;
        float time;
        float expected;
    };
    // The curve equals its time from 0 to 1, so each result is the wrapped time itself: ping-pong
    // turns 1.25 into 2 - 1.25 = 0.75 and 2.25 back into 0.25.
    const Case cases[] = {
        {CurveWrapMode::Clamp, 1.5f, 1.0f},      {CurveWrapMode::Clamp, -1.0f, 0.0f},
        {CurveWrapMode::Loop, 1.25f, 0.25f},     {CurveWrapMode::Loop, -0.25f, 0.75f},
        {CurveWrapMode::PingPong, 1.25f, 0.75f}, {CurveWrapMode::PingPong, 2.25f, 0.25f},
    };
    for (const Case& c : cases) {
        curve.preWrapMode = curve.postWrapMode = c.mode;
        EXPECT_NEAR(curve.Evaluate(c.time), c.expected, 1e-5f) << static_cast<int>(c.mode) << " at " << c.time;
    }
}

TEST(CurveTest, JsonRoundTripAndShortForm) {
    nlohmann::json json = nlohmann::json::parse(
        R"({"keys": [{"time": 0, "value": 1}, {"time": 1, "value": 3, "inTangent": 2}], "postWrapMode": "Loop"})");
    Curve curve = json.get<Curve>();
    ASSERT_EQ(curve.Keys().size(), 2u);
    EXPECT_FLOAT_EQ(curve.Keys()[1].inTangent, 2.0f);
    EXPECT_EQ(curve.postWrapMode, CurveWrapMode::Loop);
    EXPECT_EQ(curve.preWrapMode, CurveWrapMode::Clamp);

    Curve back = nlohmann::json(curve).get<Curve>();
    // Time 1.5 lies past the last key, so the match depends on the wrap mode being written out as
    // well as the keys.
    EXPECT_FLOAT_EQ(back.Evaluate(1.5f), curve.Evaluate(1.5f));

    Curve shortForm = nlohmann::json::parse(R"([{"time": 0, "value": 2}])").get<Curve>();
    EXPECT_FLOAT_EQ(shortForm.Evaluate(10.0f), 2.0f);

    // The text is valid JSON; the unknown mode name is what throws.
    EXPECT_THROW(nlohmann::json::parse(R"({"keys": [], "preWrapMode": "Bounce"})").get<Curve>(), std::invalid_argument);
}

} // namespace
