// Fits its rectangle's anchors to the safe area, optionally reaching down to
// the screen's bottom edge or across its full width, with limits: the
// lower-left anchor is at most minAnchorRestriction, the upper-right at
// least maxAnchorRestriction (the defaults keep the sides at 0 and 1).
#pragma once

#include "host/math/Math.h"
#include "host/ui/UIEvent.h"
#include "ui/SafeAreaBaseBehaviour.h"

namespace Kestrine {

class SafeAreaFitter : public SafeAreaBaseBehaviour {
public:
    Host::UIEvent<> Refreshed;
    bool ignoreBottom = false;
    bool ignoreSides = false;
    Host::Vector2 minAnchorRestriction{0.0f, 1.0f};
    Host::Vector2 maxAnchorRestriction{1.0f, 0.0f};

    template <class V>
    void Fields(V& v) {
        v("ignoreBottom", ignoreBottom);
        v("ignoreSides", ignoreSides);
        v("minAnchorRestriction", minAnchorRestriction);
        v("maxAnchorRestriction", maxAnchorRestriction);
    }

    SafeAreaFitter() = default;
    // Subscribers belong to the original, not the copy.
    SafeAreaFitter(const SafeAreaFitter& other)
        : SafeAreaBaseBehaviour(other), ignoreBottom(other.ignoreBottom), ignoreSides(other.ignoreSides),
          minAnchorRestriction(other.minAnchorRestriction), maxAnchorRestriction(other.maxAnchorRestriction) {}

    void Refresh() override;
};

} // namespace Kestrine
