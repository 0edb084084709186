// Hue, saturation and value of a colour, and back, without clamping: a
// colour brighter than white keeps its value above 1 both ways. Hue and
// saturation are in [0, 1]; the alpha is the caller's.
#pragma once

#include "host/math/Math.h"

namespace Host {

Vector3 RgbToHsv(const Color& color);
// Alpha 1; `hsv.x` wraps, so any hue is taken.
Color HsvToRgb(const Vector3& hsv);

} // namespace Host
