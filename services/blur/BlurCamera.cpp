#include "services/blur/BlurCamera.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>

namespace Kestrine {

BlurImageSize BlurCamera::BlurSize(int sourceWidth, int sourceHeight, float scale) {
    // Never wider than the source or the reference width, whichever is more:
    // a scale at or near zero (or not a number) blurs at that width.
    const double widest = std::max(static_cast<double>(kReferenceWidth), static_cast<double>(sourceWidth));
    const double wanted = scale > 0.0f ? std::trunc(static_cast<double>(kReferenceWidth) / scale) : widest;
    BlurImageSize size;
    size.Width = static_cast<int>(std::clamp(wanted, 1.0, widest));
    const double aspect = sourceWidth > 0 ? static_cast<double>(std::max(sourceHeight, 0)) / sourceWidth : 0.0;
    size.Height = static_cast<int>(
        std::clamp(std::trunc(aspect * size.Width), 1.0, static_cast<double>(std::numeric_limits<int>::max())));
    return size;
}

BlurImageFormat BlurCamera::ChooseFormat(std::string_view deviceName, bool halfFloatRenders) {
    std::string upper(deviceName);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (upper.find("MALI-T720") != std::string::npos) return BlurImageFormat::Default;
    return halfFloatRenders ? BlurImageFormat::RgbaHalf : BlurImageFormat::Rgba8;
}

void BlurCamera::OnEnable() {
    // A desktop GL 3.3 context renders to half-float images; the desktop
    // renderer names its device through SetDevice when it knows better.
    _format = ChooseFormat("", true);
}

void BlurCamera::OnDestroy() { bMat = {}; }

BlurPlan BlurCamera::Plan(int sourceWidth, int sourceHeight) const {
    BlurPlan plan;
    if (!bMat.IsSet() || !Enabled()) return plan;
    plan.Blur = true;
    plan.Scale = blurIntensity > 0.0f ? blurIntensity : std::numeric_limits<float>::min();
    plan.Size = BlurSize(sourceWidth, sourceHeight, blurIntensity);
    plan.Format = _format;
    return plan;
}

} // namespace Kestrine
