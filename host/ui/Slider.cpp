/*
 * Turns a value into the fill's right anchor.
 */
#include "host/ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace Host {

void Slider::SetValue(float value) {
    // NaN is tested first, since clamp would pass it through.
    _value = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    Place();
}

void Slider::Place() {
    // With a left anchor of 0.2, a value of 0.1 gives 0.2, so the anchors never cross.
    if (RectTransform* fill = fillRect.Get()) fill->anchorMax.x = std::max(fill->anchorMin.x, _value);
}

} // namespace Host
