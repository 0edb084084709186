/*
 * Turns clamped linear progress into eased progress by a closed formula per curve, with no state
 * between calls.
 */
#include "host/tween/Ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Host {

float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return t * (2.0f - t);
    case Ease::InOutQuad:
        // Two parabolas meet at 0.5; t = 0.75 gives 1 - 2 * 0.0625 = 0.875.
        return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic: {
        const float u = 1.0f - t;
        return 1.0f - u * u * u;
    }
    case Ease::InOutSine:
        return 0.5f * (1.0f - std::cos(std::numbers::pi_v<float> * t));
    case Ease::OutBack: {
        constexpr float c1 = 1.70158f, c3 = c1 + 1.0f;
        const float u = t - 1.0f;
        // Overshoots before settling: t = 0.5 gives about 1.09, so setters must accept values past
        // the end.
        return 1.0f + c3 * u * u * u + c1 * u * u;
    }
    }
    return t;
}

} // namespace Host
