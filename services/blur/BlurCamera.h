// Blurs a camera's picture for the background of windows: the picture is
// copied down to an image about 256 / blurIntensity pixels wide (height by
// the source's aspect, at least 1), drawn through the blur material's pass 0
// into a second image and through pass 1 onto the screen.
#pragma once

#include "core/config/ConfigAssets.h"
#include "host/scene/Behaviour.h"

#include <string_view>

namespace Kestrine {

enum class BlurImageFormat { Rgba8, RgbaHalf, Default };

struct BlurImageSize {
    int Width = 1;
    int Height = 1;
    bool operator==(const BlurImageSize&) const = default;
};

// What the blur draws for one picture.
struct BlurPlan {
    bool Blur = false; // false: the picture is copied unchanged
    BlurImageSize Size;
    float Scale = 1.0f; // "_BlurScale" of both passes
    BlurImageFormat Format = BlurImageFormat::Rgba8;
};

class BlurCamera : public Host::Behaviour {
public:
    static constexpr const char* BlurScaleParam = "_BlurScale";
    static constexpr float kReferenceWidth = 256.0f;

    int frameStep = 0; // not used
    MaterialRef bMat;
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
    // The plan for one picture of the given size.
    BlurPlan Plan(int sourceWidth, int sourceHeight) const;
    // Picks the format for this device (the desktop calls it with its GL renderer name).
    void SetDevice(std::string_view deviceName, bool halfFloatRenders) {
        _format = ChooseFormat(deviceName, halfFloatRenders);
    }

private:
    BlurImageFormat _format = BlurImageFormat::Rgba8;
};

} // namespace Kestrine
