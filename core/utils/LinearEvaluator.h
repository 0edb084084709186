// A designer-set linear ramp with clamp values outside its time range.
#pragma once

#include <algorithm>

namespace Kestrine {

// Ramps from LeftValue to RightValue between MinTime and MaxTime, with separate fixed results
// before and after.
struct LinearEvaluator {
    float MinTime = 0;
    float MaxTime = 0;
    float LeftValue = 0;
    float RightValue = 0;
    float LeftClampValue = 0;
    float RightClampValue = 0;

    float Evaluate(float time) const {
        if (time < MinTime) return LeftClampValue;
        if (time > MaxTime) return RightClampValue;
        // Times 2 to 6 with values 10 to 30 give 15 at time 3. The limits themselves belong to the
        // ramp; when they are equal, LeftValue is returned.
        const float t = MinTime == MaxTime ? 0.0f : std::clamp((time - MinTime) / (MaxTime - MinTime), 0.0f, 1.0f);
        return LeftValue + (RightValue - LeftValue) * t;
    }

    template <class V>
    void Fields(V& v) {
        v("MinTime", MinTime);
        v("MaxTime", MaxTime);
        v("LeftValue", LeftValue);
        v("RightValue", RightValue);
        v("LeftClampValue", LeftClampValue);
        v("RightClampValue", RightClampValue);
    }
};

} // namespace Kestrine
