/*
 * Refresh turns the safe area from pixels into anchor fractions, after widening it by the ignore
 * flags, and announces the result to listeners such as SafeAreaCompensator.
 */
#include "ui/SafeAreaFitter.h"

#include "host/ui/Screen.h"

#include <algorithm>

namespace Kestrine {

void SafeAreaFitter::Refresh() {
    Host::Rect r = GetSafeArea();
    float width = float(Host::Screen::Width());
    float height = float(Host::Screen::Height());
    // Keeps the top edge: y = 100 with height 2200 becomes y = 0 with height 2300.
    if (ignoreBottom) r = Host::Rect{r.x, 0.0f, r.width, r.height + r.y};
    if (ignoreSides) r = Host::Rect{0.0f, r.y, width, r.height};
    Host::RectTransform& rect = RectTransform();
    rect.anchorMin =
        Host::Vector2(std::min(r.x / width, minAnchorRestriction.x), std::min(r.y / height, minAnchorRestriction.y));
    rect.anchorMax = Host::Vector2(std::max((r.x + r.width) / width, maxAnchorRestriction.x),
                                   std::max((r.y + r.height) / height, maxAnchorRestriction.y));
    // Raised last, because listeners read the new anchors.
    Refreshed.Invoke();
}

} // namespace Kestrine
