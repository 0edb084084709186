// Frame-rate independent damping: the part of a remaining distance to cover
// this step so that 99% is covered after dampTime seconds. 0 snaps.
#pragma once

#include <cmath>

namespace Host {

inline float DampAmount(float dampTime, float deltaTime) {
    if (dampTime <= 0.0f || deltaTime <= 0.0f) return deltaTime <= 0.0f && dampTime > 0.0f ? 0.0f : 1.0f;
    return 1.0f - std::exp(std::log(0.01f) * deltaTime / dampTime);
}

} // namespace Host
