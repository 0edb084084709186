// Sets its canvas's scale factor. ScaleWithScreenSize blends, in log space,
// between matching the reference width (0) and the reference height (1):
//   scale = 2 ^ lerp(log2(W / refW), log2(H / refH), MatchWidthOrHeight()).
#pragma once

#include "host/math/Math.h"
#include "host/scene/Behaviour.h"
#include "host/scene/Fields.h"

namespace Host {

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

template <>
struct EnumNames<ScaleMode> {
    static constexpr EnumName<ScaleMode> Values[] = {{ScaleMode::ConstantPixelSize, "ConstantPixelSize"},
                                                     {ScaleMode::ScaleWithScreenSize, "ScaleWithScreenSize"}};
};

class CanvasScaler : public Behaviour {
public:
    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1.0f;
    Vector2 referenceResolution{800.0f, 600.0f};
    float matchWidthOrHeight = 0.0f;

    template <class V>
    void Fields(V& v) {
        v("uiScaleMode", uiScaleMode);
        v("scaleFactor", scaleFactor);
        v("referenceResolution", referenceResolution);
        v("matchWidthOrHeight", matchWidthOrHeight);
    }

    // The scale for a screen of this size; subclasses may set
    // matchWidthOrHeight first (in ComputeMatch).
    float ComputeScale(int screenWidth, int screenHeight);

protected:
    // Called before the screen-size computation; the base keeps the designer value.
    virtual void ComputeMatch(int screenWidth, int screenHeight) {}
};

} // namespace Host
