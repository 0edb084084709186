/*
 * Blends the match value linearly between the two aspect points and holds the nearer point's value
 * outside their range.
 */
#include "ui/AdaptiveCanvasScaler.h"

#include <algorithm>

namespace Kestrine {

float AdaptiveCanvasScaler::MatchFor(int screenWidth, int screenHeight) const {
    const auto& a = a_WidthHeightMatchValueByAspectData;
    const auto& b = b_WidthHeightMatchValueByAspectData;
    float longSide = float(std::max(screenWidth, screenHeight));
    float shortSide = float(std::max(1, std::min(screenWidth, screenHeight)));
    float ratio = longSide / shortSide;
    // Aspects 1.5 and 2.0 with ratio 1.75 give t = 0.5. Equal aspects would divide by zero, so
    // point a is used.
    float t = b.aspect == a.aspect ? 0.0f : std::clamp((ratio - a.aspect) / (b.aspect - a.aspect), 0.0f, 1.0f);
    return a.matchWidthOrHeight + t * (b.matchWidthOrHeight - a.matchWidthOrHeight);
}

} // namespace Kestrine
