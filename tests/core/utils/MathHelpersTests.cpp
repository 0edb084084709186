/*
 * Checks the numeric helpers on inputs small enough to work out by hand: a controller, a clamped
 * ramp, quaternion sums, plane geometry and ballistics. The tests share no state, and they stress
 * the edges, such as a range of zero width, a line of zero length, a zero quaternion and a target
 * out of reach.
 */
#include "core/utils/Helpers.h"
#include "core/utils/LinearEvaluator.h"
#include "core/utils/PID.h"
#include "core/utils/QuaternionUtils.h"

#include <gtest/gtest.h>

namespace {

using namespace Kestrine;
using Host::Vector2;
using Host::Vector3;

TEST(PID, FirstUpdateAndGainChange) {
    PID pid(2.0f, 0.5f, 0.1f);
    const float e = 3.0f, dt = 0.02f;
    // The previous error counts as 0, so the derivative sees the full jump: (2 + 0.1 / 0.02) * 3 +
    // 0.5 * 0.06 = 21.03.
    EXPECT_FLOAT_EQ(pid.Update(e, dt), (2.0f + 0.1f / dt) * e + 0.5f * e * dt);
    EXPECT_FLOAT_EQ(pid.Update(e, dt), 2.0f * e + 0.5f * (2 * e * dt)); // no derivative for a steady error
    // Setting a gain to the value it already has must not disturb the running integral; a real
    // change clears it.
    pid.Ki(0.5f);
    EXPECT_FLOAT_EQ(pid.integral, 2 * e * dt); // same gain keeps the integral
    pid.Ki(1.0f);
    EXPECT_EQ(pid.integral, 0.0f);
    pid.Reset();
    // Reset forgets the last error too, so the derivative jump returns, while the new gain of 1 is
    // kept.
    EXPECT_FLOAT_EQ(pid.Update(e, dt), (2.0f + 0.1f / dt) * e + 1.0f * e * dt);
}

TEST(LinearEvaluator, RampClampsAndDegenerateRange) {
    // Inputs from 1 to 3 map to 10 to 20, so 2 gives 15. Below the range the result is -1 and
    // above it 99, not the nearest end value.
    const LinearEvaluator ramp{1, 3, 10, 20, -1, 99};
    EXPECT_EQ(ramp.Evaluate(0.5f), -1);
    EXPECT_EQ(ramp.Evaluate(1), 10);
    EXPECT_EQ(ramp.Evaluate(2), 15);
    EXPECT_EQ(ramp.Evaluate(3), 20);
    EXPECT_EQ(ramp.Evaluate(3.5f), 99);
    // With both ends at 2 there is no slope to divide by; the exact point gives the start value 7.
    const LinearEvaluator point{2, 2, 7, 8, 1, 9};
    EXPECT_EQ(point.Evaluate(2), 7);
    EXPECT_EQ(point.Evaluate(1.99f), 1);
    EXPECT_EQ(point.Evaluate(2.01f), 9);
}

TEST(QuaternionUtils, AddStaysInOneHemisphereAndNormalizeSafeFallsBack) {
    const auto q = Host::MakeQuaternion(0.1f, 0.2f, 0.3f, 0.9f);
    // A quaternion and its negative describe the same rotation, so the sum flips one of them and
    // gives twice q instead of zero.
    const auto sum = QuaternionUtils::Add(q, QuaternionUtils::Scale(q, -1));
    EXPECT_FLOAT_EQ(sum.x, 0.2f);
    EXPECT_FLOAT_EQ(sum.w, 1.8f);
    const auto blend = QuaternionUtils::Blend(q, q, 0.5f);
    EXPECT_FLOAT_EQ(blend.y, 0.3f);
    // A zero quaternion has no direction to normalise, so the identity is returned.
    const auto identity = QuaternionUtils::NormalizeSafe(QuaternionUtils::Zero());
    EXPECT_EQ(identity.w, 1.0f);
    EXPECT_FLOAT_EQ(glm::length(QuaternionUtils::NormalizeSafe(sum)), 1.0f);
}

TEST(Helpers, SegmentsAndRectangles) {
    EXPECT_TRUE(Helpers::IsLineIntersects({0, 0}, {2, 2}, {0, 2}, {2, 0}));
    EXPECT_TRUE(Helpers::IsLineIntersects({0, 0}, {1, 1}, {1, 1}, {2, 0}));  // touching ends
    EXPECT_FALSE(Helpers::IsLineIntersects({0, 0}, {1, 0}, {0, 1}, {1, 1})); // parallel
    EXPECT_FALSE(Helpers::IsLineIntersects({0, 0}, {1, 1}, {3, 0}, {3, 5}));
    // Only crossing an edge counts: this segment starts inside and leaves, whereas the next one
    // stays inside and is no hit.
    EXPECT_TRUE(Helpers::IsRectIntersectsWithLine({0, 0}, {2, 2}, {0, 0}, {5, 0}));
    EXPECT_FALSE(Helpers::IsRectIntersectsWithLine({0, 0}, {2, 2}, {-0.5f, 0}, {0.5f, 0.2f})); // wholly inside
    EXPECT_FALSE(Helpers::IsRectIntersectsWithLine({0, 0}, {2, 2}, {5, 5}, {6, 5}));
    // The result is not clamped to the segment: 6 along a length of 4 gives 1.5.
    EXPECT_FLOAT_EQ(Helpers::GetNormalizedTOfPointOnLineProjection2D({0, 0}, {4, 0}, {6, 3}), 1.5f);
    EXPECT_EQ(Helpers::GetPointOnLineProjection2D({0, 0}, {4, 0}, {1, 3}), Vector2(1, 0));
    // A segment of zero length has no direction, so its own point is returned.
    EXPECT_EQ(Helpers::GetPointOnLineProjection2D({2, 2}, {2, 2}, {9, 9}), Vector2(2, 2));
}

TEST(Helpers, RotationBallisticsAndBounds) {
    // The offset from the pivot is (0, 0, 1); a quarter turn about y makes it (1, 0, 0), and
    // adding the pivot gives x = 2.
    const Vector3 rotated = Helpers::RotatePointAroundPivot({1, 0, 1}, {1, 0, 0}, {0, 90, 0});
    EXPECT_NEAR(rotated.x, 2, 1e-5);
    EXPECT_NEAR(rotated.z, 0, 1e-5);

    Vector3 s0, s1;
    // The return value counts the launch velocities found. Speed 10 rises to about 5.1, so a
    // target 3 above has one solution, straight up, and one 30 above has none.
    EXPECT_EQ(Helpers::SolveBallisticArc({0, 0, 0}, 10, {0, 3, 0}, 9.81f, s0, s1), 1);
    EXPECT_NEAR(s0.y, 10, 1e-4);
    EXPECT_EQ(s1, Vector3(0));
    EXPECT_EQ(Helpers::SolveBallisticArc({0, 0, 0}, 10, {0, 30, 0}, 9.81f, s0, s1), 0);
    EXPECT_EQ(Helpers::SolveBallisticArc({0, 0, 0}, 20, {10, 0, 0}, 9.81f, s0, s1), 2);
    // With two solutions the flatter arc comes first.
    EXPECT_LT(s0.y, s1.y);
    EXPECT_NEAR(glm::length(s0), 20, 1e-3);

    // At 45 degrees the speed is the root of distance times gravity; gravity is passed as a
    // negative number here, unlike in the arc solver.
    const Vector3 v = Helpers::CalculateBallisticVelocity({0, 0, 0}, {10, 5, 0}, 45, -9.81f);
    EXPECT_NEAR(v.x, v.y, 1e-4);
    EXPECT_NEAR(glm::length(v), std::sqrt(10 * 9.81f), 1e-3); // height ignored

    // Only the part along the line counts, so y = 7 has no effect, and the result may exceed 1.
    EXPECT_FLOAT_EQ(Helpers::InverseVector3Lerp({0, 0, 0}, {2, 0, 0}, {3, 7, 0}), 1.5f);
    const Host::Bounds scaled = Helpers::ScaleBounds({{1, 2, 3}, {1, 1, 1}}, {2, 3, 4});
    // The centre is scaled along with the extents, as if scaling about the origin.
    EXPECT_EQ(scaled.center, Vector3(2, 6, 12));
    EXPECT_EQ(scaled.extents, Vector3(2, 3, 4));
}

} // namespace
