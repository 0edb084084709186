/*
 * For each picture OnRenderImage either copies the source straight through or prepares rtDescBase
 * and hands over to Blur, which shrinks the source and runs the two material passes. The material
 * is made at the first enabling that names a shader and kept until destruction. The image format
 * is chosen again after each enabling, at the first picture that gets blurred.
 */
#include "services/blur/BlurCamera.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace Kestrine {

// A 1920x1080 source at scale 2 gives width 256 / 2 = 128 and height 0.5625 * 128 = 72. At scale
// 0.1 the wanted width of about 2560 is cut to 1920, so the height is 1080.
BlurImageSize BlurCamera::BlurSize(int sourceWidth, int sourceHeight, float scale) {
    // Never wider than the source or the reference width, whichever is more:
    // a scale at or near zero (or not a number) blurs at that width.
    const double widest = std::max(static_cast<double>(kReferenceWidth), static_cast<double>(sourceWidth));
    // The comparison is false for NaN, which therefore takes the widest branch. The value stays a
    // double until it is clamped, since a tiny scale gives a quotient too large for an int.
    const double wanted = scale > 0.0f ? std::trunc(static_cast<double>(kReferenceWidth) / scale) : widest;
    BlurImageSize size;
    size.Width = static_cast<int>(std::clamp(wanted, 1.0, widest));
    // A source without width gets aspect 0, which avoids the division by zero and ends as height
    // 1.
    const double aspect = sourceWidth > 0 ? static_cast<double>(std::max(sourceHeight, 0)) / sourceWidth : 0.0;
    size.Height = static_cast<int>(
        std::clamp(std::trunc(aspect * size.Width), 1.0, static_cast<double>(std::numeric_limits<int>::max())));
    return size;
}

BlurImageFormat BlurCamera::ChooseFormat(std::string_view deviceName, bool halfFloatRenders) {
    constexpr std::string_view mali = "MALI-T720";
    // Only the device name's character is raised to upper case, so the searched text must itself
    // be upper case. The cast is needed because toupper is undefined for negative char values.
    const auto same = [](char a, char b) {
        return std::toupper(static_cast<unsigned char>(a)) == static_cast<unsigned char>(b);
    };
    if (std::search(deviceName.begin(), deviceName.end(), mali.begin(), mali.end(), same) != deviceName.end())
        return BlurImageFormat::Default;
    return halfFloatRenders ? BlurImageFormat::RgbaHalf : BlurImageFormat::Rgba8;
}

void BlurCamera::OnEnable() {
    if (!_material && !bMat.shader.empty()) _material = bMat.Make();
    _formatChosen = false;
}

void BlurCamera::OnDestroy() { _material = nullptr; }

void BlurCamera::OnRenderImage(Host::ImageChain& chain) {
    if (!_material || !Enabled()) {
        chain.Blit(Host::ImageChain::kSource, Host::ImageChain::kDestination);
        return;
    }
    if (!_formatChosen) {
        rtFormat = ChooseFormat(chain.Device().name, chain.Device().halfFloatRenders);
        _formatChosen = true;
    }
    rtDescBase = chain.Desc(Host::ImageChain::kSource);
    // The base keeps the source's other properties, its size included; Blur sets the reduced size
    // on its own copy.
    rtDescBase.samples = 1;
    rtDescBase.format = rtFormat;
    rtDescBase.depthBits = 0;
    Blur(chain, blurIntensity);
}

void BlurCamera::Blur(Host::ImageChain& chain, float scale) {
    using Host::ImageChain;
    const Host::ImageDesc& source = chain.Desc(ImageChain::kSource);
    const BlurImageSize size = BlurSize(source.width, source.height, scale);
    Host::ImageDesc desc = rtDescBase;
    desc.width = size.Width;
    desc.height = size.Height;
    const Host::ImageId a = chain.GetTemporary(desc);
    chain.Blit(ImageChain::kSource, a);
    // Set after the first image was requested, so only the second is asked for with this filter;
    // the first keeps the source's.
    desc.filter = Host::ImageFilter::Bilinear;
    const Host::ImageId b = chain.GetTemporary(desc);
    // A scale that is no number or not above zero spreads the taps by the least there is.
    static const int scaleId = Host::Material::PropertyToID(BlurScaleParam);
    _material->SetFloat(scaleId, scale > 0.0f ? scale : std::numeric_limits<float>::min());
    chain.Blit(a, b, _material, 0);
    // The source may be dropped only here, after its last read: the passes work from the reduced
    // copy.
    chain.Discard(ImageChain::kSource);
    chain.Blit(b, ImageChain::kDestination, _material, 1);
    chain.Release(b);
    chain.Release(a);
}

} // namespace Kestrine
