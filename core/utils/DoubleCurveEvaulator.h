// Two designer curves blended by a second value: lo + w * (hi - lo).
#pragma once

#include "host/math/Curve.h"

#include <algorithm>

namespace Kestrine {

// Evaluates both curves at one input and mixes the results by where a second input lies between
// minValue and maxValue. Below that range the first curve alone counts, above it the second.
struct DoubleCurveEvaulator {
    Host::Curve minEvaulatonCurve;
    Host::Curve maxEvaulatonCurve;
    float minValue = 0;
    float maxValue = 0;

    DoubleCurveEvaulator() = default;
    DoubleCurveEvaulator(Host::Curve minCurve, Host::Curve maxCurve, float minValueIn, float maxValueIn)
        : minEvaulatonCurve(std::move(minCurve)), maxEvaulatonCurve(std::move(maxCurve)), minValue(minValueIn),
          maxValue(maxValueIn) {}

    float Evaulate(float evaulationValue, float lerpValue) const {
        const float lo = minEvaulatonCurve.Evaluate(evaulationValue);
        const float hi = maxEvaulatonCurve.Evaluate(evaulationValue);
        // With minValue 10, maxValue 20 and lerpValue 15, w is 0.5, so lo 2 and hi 6 give 4. Equal
        // limits would divide by zero, so they select lo.
        const float w =
            minValue == maxValue ? 0.0f : std::clamp((lerpValue - minValue) / (maxValue - minValue), 0.0f, 1.0f);
        return lo + w * (hi - lo);
    }

    template <class V>
    void Fields(V& v) {
        v("minEvaulatonCurve", minEvaulatonCurve);
        v("maxEvaulatonCurve", maxEvaulatonCurve);
        v("minValue", minValue);
        v("maxValue", maxValue);
    }
};

} // namespace Kestrine
