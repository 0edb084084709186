// World-space rectangles of UI elements: the rect's size times the world
// scale, centred on the element's world position.
#pragma once

#include "host/ui/Rect.h"

namespace Host {
class RectTransform;
}

namespace Kestrine {

struct RectTransformExtensions {
    static Host::Rect WorldRect(const Host::RectTransform& rectTransform);
    static bool Overlaps(const Host::RectTransform& a, const Host::RectTransform& b);
};

} // namespace Kestrine
