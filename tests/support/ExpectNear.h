// Vector comparison with a tolerance, one failure line per axis.
#pragma once

#include "host/math/Math.h"

#include <gtest/gtest.h>

namespace MathTest {

inline void ExpectNear(const Host::Vector3& actual, const Host::Vector3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace MathTest
