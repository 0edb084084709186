/*
 * Converts by finding which sixth of the colour wheel a hue lies in, using the largest channel one
 * way and the sector number the other.
 */
#include "host/render/ColorHsv.h"

#include <algorithm>
#include <cmath>

namespace Host {

Vector3 RgbToHsv(const Color& color) {
    const float r = color.r, g = color.g, b = color.b;
    const float high = std::max({r, g, b});
    const float delta = high - std::min({r, g, b});
    // Black has no largest channel to divide by, so its saturation is 0.
    const float saturation = high > 0.0f ? delta / high : 0.0f;
    float hue = 0.0f;
    if (delta > 0.0f) {
        if (high == r)
            hue = (g - b) / delta;
        else if (high == g)
            hue = 2.0f + (b - r) / delta;
        else
            hue = 4.0f + (r - g) / delta;
        hue /= 6.0f;
        // Hues just below red come out negative: (1, 0, 0.5) gives -0.5 / 6, which wraps to about
        // 0.917.
        if (hue < 0.0f) hue += 1.0f;
    }
    return {hue, saturation, high};
}

Color HsvToRgb(const Vector3& hsv) {
    const float value = hsv.z;
    if (hsv.y <= 0.0f) return {value, value, value, 1.0f};
    const float h = (hsv.x - std::floor(hsv.x)) * 6.0f;
    // For a tiny negative hue the subtraction can round up to 1, making h 6; the cap keeps it in
    // the last sector.
    const int sector = std::min(static_cast<int>(h), 5);
    const float f = h - static_cast<float>(sector);
    const float p = value * (1.0f - hsv.y);
    const float q = value * (1.0f - hsv.y * f);
    const float t = value * (1.0f - hsv.y * (1.0f - f));
    switch (sector) {
    case 0:
        return {value, t, p, 1.0f};
    case 1:
        return {q, value, p, 1.0f};
    case 2:
        return {p, value, t, 1.0f};
    case 3:
        return {p, q, value, 1.0f};
    case 4:
        return {t, p, value, 1.0f};
    default:
        return {value, p, q, 1.0f};
    }
}

} // namespace Host
