/*
 * Resolves the drawn colour and pointer hits of graphics, and the runs a text is split into.
 */
#include "host/ui/Graphic.h"

#include "host/scene/SceneObject.h"
#include "host/ui/CanvasGroup.h"
#include "host/ui/Image.h"
#include "host/ui/RectTransform.h"
#include "host/ui/Text.h"

#include <algorithm>

namespace Host {

RectTransform* Graphic::GetRectTransform() const { return Object().GetBehaviour<RectTransform>(); }

Color Graphic::EffectiveColor() const {
    Color result = color;
    result.a *= CanvasGroup::EffectiveAlpha(Object());
    return result;
}

bool Graphic::HitTest(Vector2 screenPoint) const {
    RectTransform* rect = GetRectTransform();
    return rect && rect->ContainsScreenPoint(screenPoint);
}

void Image::SetFillAmount(float amount) { _fillAmount = std::clamp(amount, 0.0f, 1.0f); }

bool Image::HitTest(Vector2 screenPoint) const {
    if (!Graphic::HitTest(screenPoint)) return false;
    // The alpha compared includes the canvas groups above: colour alpha 0.8 under a group of 0.5
    // gives 0.4 and misses a threshold of 0.5.
    return alphaHitTestMinimumThreshold <= 0.0f || EffectiveColor().a >= alphaHitTestMinimumThreshold;
}

std::vector<TextRun> Text::Runs() const {
    if (richText) return RichText::Parse(_text);
    // Tags stay in the text as ordinary characters here.
    return {TextRun{_text}};
}

} // namespace Host
