// The run's source of random draws. The composition root makes one, seeded
// (--seed, a fixed default otherwise), and offers it to every system that
// draws, so two runs with the same flags replay exactly; tests offer a
// ScriptedRandom instead. Nothing in the game draws from the clock.
#pragma once

#include "host/math/Math.h"

namespace Host {

class IRandom {
public:
    virtual ~IRandom() = default;

    // Uniform in [0, 1].
    virtual float Value() = 0;
    // Uniform whole number in [min, maxExclusive); min when the range is empty.
    virtual int Range(int min, int maxExclusive) = 0;

    // Uniform in [-1, 1].
    float Signed() { return Value() * 2.0f - 1.0f; }
    // Uniform in [min, max] (either order).
    float Range(float min, float max) { return min + (max - min) * Value(); }
    // Uniform in the ball of radius 1; always three draws.
    Vector3 InsideUnitSphere();
};

} // namespace Host
