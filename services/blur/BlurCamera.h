// Blurs a camera's picture for the background of windows: the picture is
// copied down to an image about 256 / blurIntensity pixels wide (height by
// the source's aspect, at least 1), drawn through the blur material's pass 0
// into a second image and through pass 1 onto the screen. Off by default;
// the windows' BlurActivator turns it on while they are open.
#pragma once

#include "host/render/ImageEffect.h"
#include "host/render/Material.h"

#include <string_view>

namespace Kestrine {

using BlurImageFormat = Host::ImageFormat;

struct BlurImageSize {
    int Width = 1;
    int Height = 1;
    bool operator==(const BlurImageSize&) const = default;
};

class BlurCamera : public Host::ImageEffect {
public:
    static constexpr const char* BlurScaleParam = "_BlurScale";
    static constexpr float kReferenceWidth = 256.0f;

    int frameStep = 0; // not used
    // The blur material; no shader named: no material, the picture is left as it is.
    Host::MaterialSettings bMat;
    float blurIntensity = 1.0f;

    template <class V>
    void Fields(V& v) {
        v("frameStep", frameStep);
        v("bMat", bMat);
        v("blurIntensity", blurIntensity);
    }

    // The reduced size for a source picture. The width is at least 1 and at
    // most the larger of 256 and the source's width: a scale at or below
    // zero (or not a number) blurs at that most, a huge one at width 1.
    static BlurImageSize BlurSize(int sourceWidth, int sourceHeight, float scale);
    // The intermediate images' format: the device's default on the GPUs
    // named "MALI-T720" in any case, half float where it renders, else 8 bit.
    static BlurImageFormat ChooseFormat(std::string_view deviceName, bool halfFloatRenders);

    void OnEnable() override;
    void OnDestroy() override;
    void OnRenderImage(Host::ImageChain& chain) override;

    // The description of the blur's images for the last picture.
    const Host::ImageDesc& ImageDescBase() const { return rtDescBase; }

private:
    void Blur(Host::ImageChain& chain, float scale);

    Host::MaterialPtr _material; // made of bMat when enabled
    Host::ImageDesc rtDescBase;
    BlurImageFormat rtFormat = BlurImageFormat::Rgba8;
    bool _formatChosen = false; // the device is known at the first picture after enabling
};

} // namespace Kestrine
