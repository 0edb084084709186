/*
 * Turns a screen size into a canvas scale, either fixed or blended from the width and height
 * ratios.
 */
#include "host/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

namespace Host {

float CanvasScaler::ComputeScale(int screenWidth, int screenHeight) {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
    ComputeMatch(screenWidth, screenHeight);
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f) return 1.0f;
    float logWidth = std::log2(float(screenWidth) / referenceResolution.x);
    float logHeight = std::log2(float(screenHeight) / referenceResolution.y);
    float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // For 1600x600 against 800x600 the logs are 1 and 0, so match 0.5 gives 2^0.5, about 1.41.
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

} // namespace Host
