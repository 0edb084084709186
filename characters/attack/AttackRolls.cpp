/*
 * Turns random draws into a damage number and a shot direction. Both functions take their
 * randomness from the caller's generator and keep no state.
 */
#include "characters/attack/AttackRolls.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Kestrine {

int RollDamage(int min, int max, const Host::Curve& distribution, Host::IRandom& random) {
    const int n = max - min;
    // Drawn before the early return, so a fixed damage value uses up one draw too.
    const float r = random.Value();
    if (n <= 0) return n == 0 ? min : max; // one value: no weights to sample
    float sum = 0;
    std::vector<float> weights(static_cast<size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        // For min 1 and max 3 the curve is read at -0.7, 0 and 0.7.
        weights[static_cast<size_t>(i)] =
            distribution.Evaluate(static_cast<float>(i) / static_cast<float>(n) * 1.4f - 0.7f);
        sum += weights[static_cast<size_t>(i)];
    }
    float s = sum * r;
    // Walks the weights until the drawn share is used up: weights 1, 2, 1 and r 0.5 start s at 2,
    // then 1, then -1, giving min + 1.
    for (int i = 0; i <= n; ++i) {
        s -= weights[static_cast<size_t>(i)];
        if (s <= 0) return min + i;
    }
    // Reached when rounding leaves s just above 0.
    return max;
}

namespace {

float SpreadAngle(float unit, float draw, float accuracy, float limit) {
    const float bound = std::fabs(limit);
    return std::clamp(unit * (std::pow(draw, accuracy) - 1.0f) * limit, -bound, bound);
}

} // namespace

Host::Vector3 SpreadDirection(const Host::Vector3& forward, float accuracy, Host::Vector2 spread,
                              Host::IRandom& random) {
    float p = random.Signed();
    float q = random.Signed();
    const float length = std::sqrt(p * p + q * q);
    if (length > 0) {
        p /= length;
        q /= length;
    } // both 0: no spread at all
    const float yaw = SpreadAngle(p, random.Value(), accuracy, spread.x);
    const float pitch = SpreadAngle(q, random.Value(), accuracy, spread.y);
    return Host::AngleAxis(pitch, Host::VectorRight()) * (Host::AngleAxis(yaw, Host::VectorUp()) * forward);
}

} // namespace Kestrine
