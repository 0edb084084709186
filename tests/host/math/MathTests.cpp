/*
 * Pins down the conventions of the host math library with inputs whose answers can be worked out
 * by hand. Rotations are checked either through the vectors they turn, with ExpectNear, or as
 * whole quaternions, with ExpectSameRotation, which takes the absolute dot product because q and
 * -q turn every vector alike. The tests share no state and fall into conventions, rotation
 * helpers, scalar helpers and matrices, with degenerate input such as zero vectors among the
 * ordinary cases.
 */
#include "host/math/Math.h"

#include "tests/support/ExpectNear.h"

#include <gtest/gtest.h>

using namespace Host;

namespace {

using MathTest::ExpectNear;

// Same rotation, whatever the sign.
void ExpectSameRotation(const Quaternion& a, const Quaternion& b) { EXPECT_NEAR(std::fabs(Dot(a, b)), 1.0f, 1e-4f); }

} // namespace

TEST(MathConventions, AxisRotationsOfTheLeftHandedFrame) {
    struct Case {
        Vector3 euler;
        Vector3 input;
        Vector3 expected;
    };
    const Case cases[] = {
        {{0, 90, 0}, VectorForward(), VectorRight()}, // yaw right turns forward into right
        {{0, -90, 0}, VectorForward(), VectorLeft()},
        {{90, 0, 0}, VectorForward(), VectorDown()}, // positive pitch looks down
        {{0, 0, 90}, VectorRight(), VectorUp()},     // positive roll lifts the right side
        {{0, 180, 0}, VectorRight(), VectorLeft()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
        ExpectNear(Euler(c.euler) * c.input, c.expected);
    }
}

TEST(MathConventions, EulerAppliesZThenXThenY) {
    const Vector3 euler(30.0f, 50.0f, 70.0f);
    // The rightmost factor acts on a vector first, so this rolls about z, then pitches about x,
    // then yaws about y. Three unequal angles make any other order come out as a different
    // rotation.
    const Quaternion composed =
        AngleAxis(euler.y, VectorUp()) * AngleAxis(euler.x, VectorRight()) * AngleAxis(euler.z, VectorForward());
    ExpectSameRotation(Euler(euler), composed);
    // (90, 90, 0): forward ends pointing down, right ends pointing back.
    ExpectNear(Euler(90, 90, 0) * VectorForward(), VectorDown());
    // The pitch about x leaves right alone and the yaw then turns it to back. With the yaw first
    // it would go to back and the pitch would lift it to up.
    ExpectNear(Euler(90, 90, 0) * VectorRight(), VectorBack());
}

TEST(MathConventions, EulerRoundTripsInZeroTo360) {
    const Vector3 cases[] = {{0, 0, 0}, {10, 20, 30}, {350, 10, 5}, {45, 270, 180}, {80, 359, 1}, {0, 90, 0}};
    for (const Vector3& euler : cases) {
        SCOPED_TRACE(testing::Message() << euler.x << "," << euler.y << "," << euler.z);
        const Vector3 back = ToEuler(Euler(euler));
        // Rotations are compared, not angles, because two triples can mean the same turn: (45,
        // 270, 180) equals (135, 90, 0).
        ExpectSameRotation(Euler(back), Euler(euler));
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GE(back[axis], 0.0f);
            // The upper end is excluded: a tiny negative angle plus 360 can round to exactly 360
            // in a float.
            EXPECT_LT(back[axis], 360.0f);
        }
    }
    // Here the angles themselves must come back, not the equal triple (170, 200, 210).
    ExpectNear(ToEuler(Euler(10, 20, 30)), {10, 20, 30}, 1e-3f);
    ExpectNear(ToEuler(Euler(-10, -20, 0)), {350, 340, 0}, 1e-3f);
    // Gimbal lock keeps the pointing direction.
    ExpectNear(Euler(ToEuler(Euler(90, 30, 20))) * VectorForward(), Euler(90, 30, 20) * VectorForward());
}

TEST(MathConventions, ContentQuaternionOrderAndZeroIsIdentity) {
    const Quaternion q = MakeQuaternion(0.0f, 0.70710678f, 0.0f, 0.70710678f); // (x, y, z, w)
    ExpectNear(q * VectorForward(), VectorRight());
    const Quaternion zero = MakeQuaternion(0, 0, 0, 0);
    ExpectSameRotation(SanitizeRotation(zero), IdentityQuaternion());
    // Length is about 2.83, so each 2 must be scaled to 0.7071; left unscaled, the dot product
    // with q would be 2.83 instead of 1.
    ExpectSameRotation(SanitizeRotation(MakeQuaternion(0, 2, 0, 2)), q);
}

TEST(MathRotations, LookRotationPointsForwardAndKeepsUp) {
    const Quaternion q = LookRotation(Vector3(1, 0, 1), VectorUp());
    ExpectNear(q * VectorForward(), Normalized(Vector3(1, 0, 1)));
    ExpectNear(q * VectorUp(), VectorUp());
    ExpectSameRotation(LookRotation(VectorRight()), Euler(0, 90, 0));
    // A zero direction gives no heading, so the answer is no rotation.
    ExpectSameRotation(LookRotation(Vector3(0.0f)), IdentityQuaternion());
    // Straight up: still points there, no NaN.
    ExpectNear(LookRotation(VectorUp(), VectorUp()) * VectorForward(), VectorUp());
}

TEST(MathRotations, FromToAngleAxisSlerpRotateTowards) {
    ExpectNear(FromToRotation(VectorForward(), VectorRight()) * VectorForward(), VectorRight());
    // Opposite vectors have a zero cross product and so no single turning axis; only where forward
    // ends up is checked.
    ExpectNear(FromToRotation(VectorForward(), VectorBack()) * VectorForward(), VectorBack());
    ExpectSameRotation(AngleAxis(90.0f, VectorUp()), Euler(0, 90, 0));
    ExpectSameRotation(Slerp(IdentityQuaternion(), Euler(0, 90, 0), 0.5f), Euler(0, 45, 0));
    // A factor of 2 would overshoot to 180 degrees if it were not held to 1.
    ExpectSameRotation(Lerp(IdentityQuaternion(), Euler(0, 90, 0), 2.0f), Euler(0, 90, 0)); // clamped
    EXPECT_NEAR(Angle(IdentityQuaternion(), Euler(0, 90, 0)), 90.0f, 1e-3f);
    ExpectSameRotation(RotateTowards(IdentityQuaternion(), Euler(0, 90, 0), 30.0f), Euler(0, 30, 0));
    EXPECT_NEAR(SignedAngle(VectorForward(), VectorRight(), VectorUp()), 90.0f, 1e-3f);
    EXPECT_NEAR(SignedAngle(VectorForward(), VectorLeft(), VectorUp()), -90.0f, 1e-3f);
}

TEST(MathScalars, MoveTowardsLerpAndAngles) {
    EXPECT_FLOAT_EQ(MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    // A full step would reach 12, so the move ends on the target.
    EXPECT_FLOAT_EQ(MoveTowards(9.0f, 10.0f, 3.0f), 10.0f);
    ExpectNear(MoveTowards(Vector3(0), Vector3(10, 0, 0), 4.0f), {4, 0, 0});
    ExpectNear(MoveTowards(Vector3(0), Vector3(1, 0, 0), 4.0f), {1, 0, 0});
    EXPECT_FLOAT_EQ(Lerp(0.0f, 10.0f, 1.5f), 10.0f);
    // The range 5 to 5 has no width, and dividing by it must be avoided.
    EXPECT_FLOAT_EQ(InverseLerp(5.0f, 5.0f, 7.0f), 0.0f);
    // The plain difference is -340; the short way round is +20.
    EXPECT_FLOAT_EQ(DeltaAngle(350.0f, 10.0f), 20.0f);
    EXPECT_FLOAT_EQ(DeltaAngle(10.0f, 350.0f), -20.0f);
    EXPECT_FLOAT_EQ(WrapDegrees360(-90.0f), 270.0f);
    ExpectNear(Normalized(Vector3(0.0f)), Vector3(0.0f));
}

TEST(MathMatrices, TrsAndExtraction) {
    const Quaternion rotation = Euler(10, 20, 30);
    const Matrix4x4 m = TRS(Vector3(1, 2, 3), rotation, Vector3(2, 3, 4));
    ExpectNear(ExtractPosition(m), {1, 2, 3});
    // The three scales differ, so swapped axes show up here, and a rotation read without dividing
    // them out would fail the next check.
    ExpectNear(ExtractLossyScale(m), {2, 3, 4});
    ExpectSameRotation(ExtractRotation(m), rotation);
    ExpectNear(MultiplyPoint(m, Vector3(0)), {1, 2, 3});
}
