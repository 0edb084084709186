// A picture: a sprite by resource path (empty: a plain coloured rectangle),
// drawn whole or filled. Filled images show fillAmount (0..1) of the sprite
// along fillMethod from fillOrigin (for radial fills, around the centre).
#pragma once

#include "host/scene/Fields.h"
#include "host/ui/Graphic.h"

#include <string>

namespace Host {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

template <>
struct EnumNames<ImageType> {
    static constexpr EnumName<ImageType> Values[] = {
        {ImageType::Simple, "Simple"}, {ImageType::Sliced, "Sliced"}, {ImageType::Filled, "Filled"}};
};
template <>
struct EnumNames<FillMethod> {
    static constexpr EnumName<FillMethod> Values[] = {{FillMethod::Horizontal, "Horizontal"},
                                                      {FillMethod::Vertical, "Vertical"},
                                                      {FillMethod::Radial90, "Radial90"},
                                                      {FillMethod::Radial180, "Radial180"},
                                                      {FillMethod::Radial360, "Radial360"}};
};

class Image : public Graphic {
public:
    std::string sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;
    // Pointer hits need at least this alpha (of the colour; sprites are not
    // sampled headless); 0 = every point of the rect.
    float alphaHitTestMinimumThreshold = 0.0f;

    template <class V>
    void Fields(V& v) {
        Graphic::Fields(v);
        v("sprite", sprite);
        v("type", type);
        v("fillMethod", fillMethod);
        v("fillAmount", _fillAmount);
        v("fillOrigin", fillOrigin);
        v("fillClockwise", fillClockwise);
        v("preserveAspect", preserveAspect);
        v("alphaHitTestMinimumThreshold", alphaHitTestMinimumThreshold);
    }

    float FillAmount() const { return _fillAmount; }
    // Clamped to [0, 1].
    void SetFillAmount(float amount);

    bool HitTest(Vector2 screenPoint) const override;

private:
    float _fillAmount = 1.0f;
};

} // namespace Host
